/*
 * Keeps the process-wide state behind the clock, the configured links, the quit and awake flags
 * and the last clipboard text, and hands platform work to the installed backend. Links are loaded
 * into a table first, and an address reaches the backend after it is matched against that table.
 * The clock either reads the operating system or counts on from a set moment using the engine's
 * unscaled time. Resets registered at start-up return the clock, flags and clipboard text to their
 * defaults, while the link table and the backend carry over.
 */
#include "platform/services/system.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "platform/object/engine.h"
#include "platform/object/statics.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/value.h"
#include "platform/services/log.h"
#include "platform/store/store.h"

namespace zv {

namespace {
// Howard Hinnant's days-from-civil: exact for the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so the leap day falls at the very end and January and February
    // count towards the year before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down and keep
    // yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // For 1970-01-01, y is 1969, era 4 and yoe 369. The shifted month is 10, so doy is (1530 + 2)
    // / 5 = 306 and doe is 135080; 584388 + 135080 - 719468 gives day 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take leap days out before dividing by 365. On the last day of an era, doe
    // 146096 becomes 145999 and yields year 399; uncorrected it would yield 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Needs m in 1..12, because it indexes the table directly.
int daysInMonth(int y, int m) {
    static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : k[m - 1];
}

struct ClockState {
    bool fixed = false;
    int64_t baseSeconds = 0;  // local seconds since 1970 at the moment it was set
    double setAt = 0;
} g_clock;

DateTime fromSeconds(int64_t s) {
    DateTime t;
    // Rounds down so rest stays within 0..86399: -1 gives day -1 and rest 86399, which is 23:59:59
    // on 1969-12-31.
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rest = s - days * 86400;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

class LoggingSystem final : public SystemBackend {
  public:
    bool openUrl(const std::string& url) override {
        log("system: would open " + url + " (no window)");
        return false;
    }
    void keepScreenAwake(bool) override {}
};
LoggingSystem g_logging;
// Not owned, and kept non-null by setSystemBackend, so callers use it without a check. An
// installed backend must outlive its use here.
SystemBackend* g_system = &g_logging;

// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, std::string, std::less<>> g_links;
bool g_quit = false;
bool g_awake = false;
std::string g_clipboard;

[[maybe_unused]] const bool g_resets = Statics::addReset("system.clock", [] { Clock::useSystem(); }) &&
                                       Statics::addReset("system.quit", [] { g_quit = false; }) &&
                                       Statics::addReset("system.awake", [] { g_awake = false; }) &&
                                       Statics::addReset("system.clipboard", [] { g_clipboard.clear(); });
}  // namespace

std::string DateTime::isoDate() const {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", year, month, day);
    return b;
}

int64_t DateTime::dayNumber() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

bool parseDateTime(std::string_view text, DateTime& out) {
    DateTime t;
    int n = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    std::string s(text);
    char tail = 0;
    if (s.size() == 10) {
        // %n records how many characters were consumed and is not counted in the result.
        // "2026-1-2xx" fills all three fields but stops at 8, so it is refused.
        if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &t.year, &t.month, &t.day, &n) != 3 || n != 10)
            return false;
    } else if (s.size() == 16 || s.size() == 19) {
        int got = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                              &t.minute, &n);
        if (got != 5 || n != 16) return false;
        // Exactly one conversion means the seconds were read and nothing followed; a trailing
        // character would fill tail and make it two.
        if (s.size() == 19 && (std::sscanf(s.c_str() + 16, ":%2d%c", &t.second, &tail) != 1)) return false;
    } else {
        return false;
    }
    // sscanf skips blanks before numbers, so "970-12- 25" also consumes 10 characters; checking
    // the dash positions refuses it.
    if (s[4] != '-' || s[7] != '-') return false;
    // The month range must be tested before daysInMonth uses it as an index.
    if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > daysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 ||
        t.minute < 0 || t.second < 0)
        return false;
    out = t;
    return true;
}

DateTime Clock::now() {
    if (g_clock.fixed) {
        // Without an engine there is no running time to read, so a set clock stands still at its
        // base.
        double elapsed = Engine::exists() ? Engine::current().time().unscaledTime - g_clock.setAt : 0;
        // The small bias keeps frame-summed time (2.9999...) on the second it has reached.
        return fromSeconds(g_clock.baseSeconds + static_cast<int64_t>(std::floor(elapsed + 1e-6)));
    }
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    DateTime d;
    d.year = lt.tm_year + 1900;
    d.month = lt.tm_mon + 1;
    d.day = lt.tm_mday;
    d.hour = lt.tm_hour;
    d.minute = lt.tm_min;
    d.second = lt.tm_sec;
    return d;
}

void Clock::set(const DateTime& at, double unscaledTime) {
    g_clock.fixed = true;
    // The fields are taken as local time with no zone conversion, matching fromSeconds: 1970-01-02
    // 01:00:00 becomes 86400 + 3600 = 90000.
    g_clock.baseSeconds = at.dayNumber() * 86400 + at.hour * 3600 + at.minute * 60 + at.second;
    g_clock.setAt = unscaledTime;
}

void Clock::useSystem() {
    g_clock = {};
}

void setSystemBackend(SystemBackend* b) {
    g_system = b ? b : &g_logging;
}

bool loadLinks(const std::string& contentDir, std::string& err) {
    // Cleared before reading, so a reload into a directory without the file leaves no earlier
    // links.
    g_links.clear();
    const std::string label = "links.json";
    std::string text;
    if (!readTextFile(contentDir + "/" + label, text)) return true;  // no links: nothing can be opened
    Value doc;
    if (!parseJson(text, label, doc, err)) return false;
    const Value* links = doc.kind == Value::Map ? doc.member("links") : nullptr;
    // Unknown keys are reported ahead of a missing "links", so a misspelt key is named in the
    // message.
    for (auto& [k, _] : doc.map)
        if (k != "links" && k != "comment") {
            err = label + ": unknown key '" + k + "'";
            return false;
        }
    if (!links || links->kind != Value::Map) {
        err = label + ": expected {\"links\": {\"name\": \"https://...\"}}";
        return false;
    }
    for (auto& [name, v] : links->map) {
        // rfind from position 0 is a prefix test, and it is case-sensitive. The bare prefix is 8
        // characters long, so a longer string is required.
        if (v.kind != Value::String || v.str.rfind("https://", 0) != 0 || v.str.size() <= 8 ||
            v.str.find_first_of(" \t\r\n\"'`\\<>") != std::string::npos) {
            err = label + ": link '" + name + "': expected an https:// address";
            return false;
        }
        g_links[name] = v.str;
    }
    return true;
}

std::string linkAddress(std::string_view name) {
    // Empty can stand for "not found" because loadLinks never stores an empty address.
    auto it = g_links.find(name);
    return it == g_links.end() ? std::string() : it->second;
}

bool openUrl(std::string_view nameOrAddress) {
    std::string url = linkAddress(nameOrAddress);
    // A full address must equal a stored one exactly; sharing the prefix is not enough.
    if (url.empty())
        for (auto& [_, a] : g_links)
            if (a == nameOrAddress) url = a;
    if (url.empty()) {
        log("system: refused to open '" + std::string(nameOrAddress) + "' (not a configured link)");
        return false;
    }
    log("system: open " + url);
    return g_system->openUrl(url);
}

void quitApplication() {
    log("system: quit");
    if (Engine::exists())
        if (Store* s = Engine::current().store()) s->save();  // before the process ends, not at frame end
    g_quit = true;
}

bool quitRequested() {
    return g_quit;
}

void clearQuitRequest() {
    g_quit = false;
}

void keepScreenAwake(bool on) {
    g_awake = on;
    g_system->keepScreenAwake(on);
}

bool screenKeptAwake() {
    return g_awake;
}

bool setClipboardText(const std::string& text) {
    // Remembered before the backend is asked, so lastClipboardText reports it even when the
    // backend returns false.
    g_clipboard = text;
    log("system: clipboard " + text);
    return g_system->setClipboardText(text);
}

// The reference is to the shared string, so the next set or reset changes what the caller sees.
const std::string& lastClipboardText() {
    return g_clipboard;
}

}  // namespace zv

#pragma once
// The operating system's side of the game: the local date and time (one clock, settable for tests and
// headless runs), opening a configured web address, quitting, keeping the screen awake.
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// A local calendar date and time of day.
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    // "2026-12-23"
    std::string isoDate() const;
    // Days since 1970-01-01 of the date part (whole dates compare by it).
    int64_t dayNumber() const;
};

// Parses "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS]"; false on anything else, including impossible dates.
bool parseDateTime(std::string_view text, DateTime& out);

class Clock {
  public:
    // Local time now: the system's, or the set one advanced by the real time since it was set.
    static DateTime now();
    // Fixes the clock (tests, --date); `unscaledTime` is the engine's real time at that moment.
    static void set(const DateTime& at, double unscaledTime);
    static void useSystem();
};

// What the platform does for the calls below; the desktop installs the real one, headless logs.
class SystemBackend {
  public:
    virtual ~SystemBackend() = default;
    virtual bool openUrl(const std::string& url) = 0;
    virtual void keepScreenAwake(bool on) = 0;
    // The desktop's clipboard; a platform without one keeps nothing.
    virtual bool setClipboardText(const std::string&) { return false; }
};
void setSystemBackend(SystemBackend* b);  // nullptr: the logging one

// The web addresses the game may open, by name: content/links.json ({"links": {"name": "https://..."}}).
// False with a message naming the file on bad data; only https addresses are accepted.
bool loadLinks(const std::string& contentDir, std::string& err);
// The address of a configured link, or empty.
std::string linkAddress(std::string_view name);

// Opens a configured link, given by name or by its address; anything else is refused with a log line.
// Never through a shell. Returns whether the platform opened it.
bool openUrl(std::string_view nameOrAddress);

// Saves progress at once, then ends the process's loop after this frame.
void quitApplication();
bool quitRequested();
void clearQuitRequest();

void keepScreenAwake(bool on);
bool screenKeptAwake();

// Puts text on the platform's clipboard (headless: logged and only remembered). Returns whether the
// platform took it.
bool setClipboardText(const std::string& text);
// The text last given to setClipboardText in this process, whatever the platform did with it.
const std::string& lastClipboardText();

}  // namespace zv

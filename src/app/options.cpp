/*
 * Turns the command line into AppOptions, refusing bad values with a message in err before
 * anything is opened. parseArgs() walks the arguments once, checking each value as it meets it,
 * and then makes the checks that involve several flags. Numbers go through parseDouble() and
 * parseInt(), which accept a string only as a whole. A --pref is typed by parsePref() here, but
 * reaches the store only when boot() passes it to applyPref().
 */
#include "app/game_app.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/services/system.h"
#include "platform/store/keys.h"
#include "platform/store/store.h"

namespace zv {

namespace {
constexpr double kMinDt = 1e-4;  // seconds: 10,000 frames per second of game time
constexpr double kMaxFrames = 10'000'000;  // about two days of 60 Hz frames

// Accepts a finite number that fills the whole string. out is overwritten even on failure, so
// callers must test the result first.
bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old error would otherwise fail
    // a good number.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // Each test catches a different case: an empty string converts nothing yet already ends at its
    // terminator, "5s" stops at the s, "1e999" sets errno, and "inf" and "nan" are valid to
    // strtod.
    return !s.empty() && *end == 0 && errno == 0 && std::isfinite(out);
}
// Follows the same rules as parseDouble(). The base is fixed at 10, so "010" is ten and "0x10" is
// refused at the x.
bool parseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && *end == 0 && errno == 0;
}
}  // namespace

// Narrows to 32 bits: 3000000000 fits a long long but is refused. Unlike the parsers above, it
// leaves out untouched on failure.
bool parseIndex(const std::string& s, int& out) {
    long long v;
    if (!parseInt(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// A declared key fixes the type, and a prefix may only confirm it; an undeclared key must have a
// prefix. For a declared text key, "text:int:5" stores "int:5", while a bare "int:5" is refused
// because its prefix names another type.
bool parsePref(const std::string& key, std::string value, PrefValue& out, std::string& err) {
    out.key = key;
    std::optional<KeyType> given;
    // Searching backwards from position 0 can match only at the very start, so a prefix further
    // inside the value is left alone.
    for (auto [prefix, t] :
         {std::pair{"int:", KeyType::Int}, {"float:", KeyType::Float}, {"text:", KeyType::Text}})
        if (value.rfind(prefix, 0) == 0) {
            given = t;
            value = value.substr(std::string_view(prefix).size());
        }
    const KeyInfo* known = KeyRegistry::find(key);
    if (known && given && *given != known->type) {
        err = std::string("the game stores '") + key + "' as " + keyTypeName(known->type);
        return false;
    }
    if (!known && !given) {
        err = "unknown key; give its type as int:, float: or text: (e.g. " + key + "=int:1)";
        return false;
    }
    // given is set whenever known is null, because the check above has already returned otherwise.
    out.type = known ? known->type : *given;
    if (out.type == KeyType::Int) {
        if (!parseIndex(value, out.i)) {
            err = "'" + key + "' is an int, got '" + value + "'";
            return false;
        }
    } else if (out.type == KeyType::Float) {
        double d;
        // The limit lies a little under the largest float, about 3.4e38, so the cast below cannot
        // overflow.
        if (!parseDouble(value, d) || std::fabs(d) > 3.0e38) {
            err = "'" + key + "' is a float, got '" + value + "'";
            return false;
        }
        out.f = static_cast<float>(d);
    } else {
        out.s = value;
    }
    return true;
}

// Reads only the field that the type selects; the others still hold their defaults. It does not
// save: boot() does that once after the last value.
void applyPref(Store& s, const PrefValue& p) {
    switch (p.type) {
        case KeyType::Int:
            s.setInt(p.key, p.i);
            break;
        case KeyType::Float:
            s.setFloat(p.key, p.f);
            break;
        case KeyType::Text:
            s.setString(p.key, p.s);
            break;
    }
}

// The defaults and limits in this text are typed by hand. A change to AppOptions, to kKeptReplays
// or to the exit codes has to be repeated here.
const char* usage() {
    return "usage: zorvanta [options]\n"
           "  (no options)            open the game window on the boot scene\n"
           "  --headless              run without a window at a fixed frame time and print the log\n"
           "  --scene NAME            start in this scene (name, alias or build index)\n"
           "  --seconds S             headless: run S seconds of frames (default 10)\n"
           "  --dt X                  headless: frame time in seconds (default 1/60)\n"
           "  --seed N                seed of the random generator (default 1)\n"
           "  --data-dir D            where saved progress lives (default $XDG_DATA_HOME/zorvanta)\n"
           "  --input FILE            scripted input: lines of '<seconds> press|release|tilt|click <arg>'\n"
           "  --pref KEY=VALUE        store a saved-progress key before the first scene, as the key's type;\n"
           "                          a key the game does not declare needs int:, float: or text:\n"
           "  --watch WHAT            log changes of 'key:NAME', an object's active flag 'Path/To/Object',\n"
           "                          or a field 'Path/To/Object:Component.field'\n"
           "  --ads fill|none|flaky   behaviour of the simulated ad network (default fill)\n"
           "  --autopilot [careful|reckless]\n"
           "                          the game drives the player's vehicle (default careful); headless, the\n"
           "                          run ends once its result panel shows\n"
           "  --hash                  headless: log a hash of the final state of the world\n"
           "  --replay FILE           play a recorded run back (headless or in the window) and say whether\n"
           "                          it ends on its recorded state (exit 4 if not, 3 for another build)\n"
           "  --record FILE           record this run there (a window run records into the data dir's\n"
           "                          replays folder anyway, keeping the last 20; --no-record: not)\n"
           "  --date D                the local date (YYYY-MM-DD, or YYYY-MM-DDTHH:MM) the game's clock "
           "starts\n"
           "                          at; it then runs on with the game (default: the system's clock)\n"
           "  --window WxH            window size (default 1280x720)\n"
           "  --fullscreen            start in fullscreen (F11 toggles)\n"
           "  --screenshot FILE       write a PNG of frame --frames N, then exit\n"
           "  --frames N              frames to run before the screenshot (default 60)\n"
           "  --format-content DIR    lay out the JSON files under DIR canonically (--check: only list\n"
           "                          the files that differ, exit 1 if any)\n"
           "  --help                  this text\n";
}

// Tries XDG_DATA_HOME, then HOME, then a folder under the working directory; a variable that is
// set but empty is skipped. With only HOME=/home/sam the result is
// /home/sam/.local/share/zorvanta.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zorvanta";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zorvanta";
    return "./zorvanta-data";
}

// Returns at the first bad argument, leaving o partly filled. When a flag with a single value is
// repeated the last one wins, while --pref and --watch add up.
bool parseArgs(int argc, char** argv, AppOptions& o, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Holds i by reference, so taking a value also moves the loop past it. The next argument
        // is taken even if it starts with a dash, which is how "--seconds -1" gets as far as the
        // range check.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                err = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--date") {
            if (!value(o.date)) return false;
            // Parsed only to check it; the text itself is kept and boot() parses it again.
            DateTime d;
            if (!parseDateTime(o.date, d)) {
                err = "--date: expected YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], got '" + o.date + "'";
                return false;
            }
        } else if (a == "--format-content") {
            if (!value(o.formatContent)) return false;
        } else if (a == "--check") {
            o.formatCheck = true;
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            // Zero is allowed and means a headless run without frames.
            if (!parseDouble(v, o.seconds) || o.seconds < 0 || o.seconds > 86400) {
                err = "--seconds: expected a number of seconds from 0 to 86400, got '" + v + "'";
                return false;
            }
            o.secondsGiven = true;
        } else if (a == "--dt") {
            if (!value(v)) return false;
            if (!parseDouble(v, o.dt) || o.dt < kMinDt || o.dt > 1) {
                err = "--dt: expected a frame time from 0.0001 to 1 second, got '" + v + "'";
                return false;
            }
            o.dtGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            long long s;
            // Read as a signed number, so the largest seed is 2^63 - 1 and not the full range of
            // uint64_t.
            if (!parseInt(v, s) || s < 0) {
                err = "--seed: expected a non-negative integer, got '" + v + "'";
                return false;
            }
            o.seed = static_cast<uint64_t>(s);
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            // An empty directory would look to boot() like a flag that was not given, and the
            // default would be used in its place.
            if (o.dataDir.empty()) {
                err = "--data-dir: expected a directory";
                return false;
            }
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--replay") {
            if (!value(o.replay)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--no-record") {
            o.recordWindow = false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--pref") {
            if (!value(v)) return false;
            // Splits at the first equals sign, so the value may contain more of them: "name=a=b"
            // is key "name" with value "a=b". A sign at position 0 would leave the key empty.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                err = "--pref: expected KEY=VALUE, got '" + v + "'";
                return false;
            }
            PrefValue p;
            if (!parsePref(v.substr(0, eq), v.substr(eq + 1), p, err)) {
                err = "--pref " + v + ": " + err;
                return false;
            }
            o.prefs.push_back(std::move(p));
        } else if (a == "--watch") {
            if (!value(v)) return false;
            o.watches.push_back(v);
        } else if (a == "--autopilot") {
            // The style is optional, so the next argument is looked at before it is taken. In
            // "--autopilot --hash" the dash leaves --hash for the next round and the style stays
            // careful.
            o.autopilot = "careful";
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                o.autopilot = argv[++i];
                if (o.autopilot != "careful" && o.autopilot != "reckless") {
                    err = "--autopilot: expected careful or reckless, got '" + o.autopilot + "'";
                    return false;
                }
            }
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            // The default is also "fill", so the value alone cannot show that the flag was used;
            // the replay check below needs to know.
            o.adsGiven = true;
            if (o.ads != "fill" && o.ads != "none" && o.ads != "flaky") {
                err = "--ads: expected fill, none or flaky, got '" + o.ads + "'";
                return false;
            }
        } else if (a == "--window") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            // "1280x720" splits at the x into 1280 and 720; in "1280x720x2" the second part is
            // "720x2", which parseInt() refuses. The limits are tested before the values are
            // narrowed to int.
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < 320 || h < 240 || w > 8192 || h > 8192) {
                err = "--window: expected WxH between 320x240 and 8192x8192, got '" + v + "'";
                return false;
            }
            o.windowW = static_cast<int>(w);
            o.windowH = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n;
            if (!parseInt(v, n) || n < 1 || n > 1000000) {
                err = "--frames: expected a frame count from 1 to 1000000, got '" + v + "'";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else {
            err = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    if (!o.replay.empty()) {
        // The replay holds what its run started from and every frame's step and input.
        const char* clash = !o.scene.empty()       ? "--scene"
                            : o.seedGiven          ? "--seed"
                            : !o.inputFile.empty() ? "--input"
                            : !o.prefs.empty()     ? "--pref"
                            : !o.date.empty()      ? "--date"
                            : o.adsGiven           ? "--ads"
                            : !o.record.empty()    ? "--record"
                            : o.secondsGiven       ? "--seconds"
                            : o.dtGiven            ? "--dt"
                                                   : nullptr;
        // Names only the first clash in the order of the chain. Flags that leave the recorded run
        // unchanged, such as --headless, --hash and --watch, are not in it.
        if (clash) {
            err = std::string("--replay plays the recorded run as it was: ") + clash + " cannot change it";
            return false;
        }
    }
    // The headless runner runs round(seconds / dt) frames: none at all for a positive time would pass
    // silently, and a day at the smallest frame time would never end.
    double frames = std::nearbyint(o.seconds / o.dt);
    char b[160];
    // For example, 0.001 s at 1/60 s is 0.06 frames, which rounds to none. Zero seconds is let
    // through as a deliberate request for no frames.
    if (o.seconds > 0 && frames < 1) {
        std::snprintf(b, sizeof b, "--seconds %g with --dt %g runs no frame", o.seconds, o.dt);
        err = b;
        return false;
    }
    // A day at 1/60 s is 5,184,000 frames and passes; at 0.0001 s it is 864,000,000 and is
    // refused.
    if (frames > kMaxFrames) {
        std::snprintf(b, sizeof b, "--seconds %g with --dt %g is %.0f frames, more than %.0f", o.seconds,
                      o.dt, frames, kMaxFrames);
        err = b;
        return false;
    }
    return true;
}

}  // namespace zv

/*
 * Records a run as a text header followed by binary frame records, reads such a file back, and
 * plays it into the input state. ReplayRecorder gathers one frame's input and hands it to
 * ReplayWriter, which stores what differs from the frame before. parseReplay rebuilds full frames
 * by applying those differences, and ReplayInput feeds them to the bindings, buttons, controls and
 * pointer. Writer and reader must start from the same default frame and agree on the order of
 * fields, since nothing in a record names them. Helpers digest the content directory and name and
 * prune replay files.
 */
#include "platform/input/replay.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/desktop/ui_layer.h"
#include "platform/object/object.h"
#include "platform/services/log.h"
#include "platform/ui/widgets.h"

namespace zv {

namespace {
constexpr const char* kMagic = "zorvanta replay";
constexpr int kFormat = 1;
constexpr uint8_t kFrameTag = 0, kEndTag = 1;
// A frame's step above this is no frame the game makes (it clamps real time to a third of a second).
constexpr uint32_t kMaxDtMicros = 10'000'000;
constexpr size_t kMaxListed = 4096;  // events or clicks in one frame; more is a damaged file
// A frame's step: micros << 1 (even), kRawStep then the double's 8 bytes, or kSameStep.
constexpr uint64_t kRawStep = 1, kSameStep = 3;

// A varint: the flags of a frame that only sampled (nearly every frame) fit in one byte.
enum Flag : uint32_t {
    Sampled = 1,
    HeldChanged = 2,
    AccelChanged = 4,
    PointerChanged = 8,
    Scrolled = 16,
    PointerEvents = 32,
    Clicks = 64,
    AdClosed = 128,
    Captures = 256,
    // The sum of the nine bits above. readFrame rejects anything outside it, so a new flag has to
    // be added here too.
    KnownFlags = 511,
};

// Numbers are stored little-endian as the machine holds them; floats bit for bit, so a replayed tilt
// is the recorded one exactly.
void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
void putFloat(std::string& out, float f) {
    char b[4];
    std::memcpy(b, &f, 4);
    out.append(b, 4);
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
void putText(std::string& out, const std::string& s) {
    putVarint(out, s.size());
    out += s;
}

// Bit c stands for control number c: Accelerate (0) and Left (2) held together give 1 | 4 = 5.
// Reordering the enum would change what existing files mean.
uint32_t heldBits(const InputState& s) {
    uint32_t b = 0;
    for (int c = 0; c < InputState::kControls; ++c)
        if (s.held[c]) b |= 1u << c;
    return b;
}

// The pointer fields are written as one group, so a change in any of them counts. Scroll is left
// out because it has its own flag.
bool samePointer(const ReplayFrame& a, const ReplayFrame& b) {
    return a.pointer.x == b.pointer.x && a.pointer.y == b.pointer.y && a.pointerDelta.x == b.pointerDelta.x &&
           a.pointerDelta.y == b.pointerDelta.y && a.pointerHeld == b.pointerHeld &&
           a.pointerOverUI == b.pointerOverUI;
}
bool sameAccel(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// parseReplay reads these lines in this order. Version, clock and ads run to the end of their
// line, so they must not hold a line break; the scene, which may, carries its length.
std::string headerText(const ReplayHeader& h) {
    std::string out;
    char b[96];
    out += std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    out += "version " + h.version + "\n";
    // Padded to 16 digits because the parser insists on that width.
    std::snprintf(b, sizeof b, "content %016" PRIx64 "\n", h.content);
    out += b;
    out += "seed " + std::to_string(h.seed) + "\n";
    out += "scene " + std::to_string(h.scene.size()) + ":" + h.scene + "\n";
    out += "clock " + h.clock + "\n";
    out += "ads " + h.ads + "\n";
    out += "store " + std::to_string(h.store.size()) + "\n";
    for (const ReplayStoreValue& v : h.store) {
        // Keys and texts are length-prefixed: either may hold spaces or line breaks.
        const char kind = v.kind == StoreEntry::Int ? 'i' : v.kind == StoreEntry::Float ? 'f' : 't';
        out += std::string(1, kind) + " " + std::to_string(v.key.size()) + ":" + v.key + " ";
        if (v.kind == StoreEntry::Int) {
            out += std::to_string(v.i);
        } else if (v.kind == StoreEntry::Float) {
            std::snprintf(b, sizeof b, "%a", static_cast<double>(v.f));  // exact: hex digits of the float
            out += b;
        } else {
            out += std::to_string(v.s.size()) + ":" + v.s;
        }
        out += "\n";
    }
    out += "frames\n";
    return out;
}

// `last` supplies the values a reader will already have, so an unchanged part costs no bytes. The
// flags are worked out first because they precede the parts in the record. A frame that only
// sampled and repeats its step takes three bytes: tag, step and flags.
void encodeFrame(std::string& out, const ReplayFrame& f, const ReplayFrame& last) {
    uint32_t flags = 0;
    if (!f.captures.empty()) flags |= Captures;
    if (f.held != last.held) flags |= HeldChanged;
    if (!sameAccel(f.acceleration, last.acceleration)) flags |= AccelChanged;
    if (!samePointer(f, last)) flags |= PointerChanged;
    if (f.scroll != 0) flags |= Scrolled;
    if (!f.pointerEvents.empty()) flags |= PointerEvents;
    if (!f.clicks.empty()) flags |= Clicks;
    if (f.adClosed) flags |= AdClosed;
    if (f.sampled) flags |= Sampled;
    out.push_back(static_cast<char>(kFrameTag));
    // The last frame's step again takes a byte (a headless run's fixed step); whole microseconds (the
    // window's steps) take 3 bytes; any other step is kept as its 8 bytes.
    const double us = std::nearbyint(f.dt * 1e6);
    if (std::memcmp(&f.dt, &last.dt, sizeof f.dt) == 0) {
        putVarint(out, kSameStep);
    } else if (us >= 0 && us <= kMaxDtMicros && us / 1e6 == f.dt) {
        // A step of 0.016667 gives us = 16667 and is stored as 33334, while 1.0 / 60 is not a
        // whole number of microseconds and goes to the raw branch. The reader makes the same
        // division by 1e6, so a step that passes the test comes back as the same double. The shift
        // leaves the low bit clear, which tells these values from the two odd markers.
        putVarint(out, static_cast<uint64_t>(us) << 1);
    } else {
        uint64_t bits;
        std::memcpy(&bits, &f.dt, 8);
        putVarint(out, kRawStep);
        putU64(out, bits);
    }
    // From here on the order of the parts must match readFrame, which has just the flags to tell
    // it what follows.
    putVarint(out, flags);
    if (flags & HeldChanged) putVarint(out, f.held);
    if (flags & AccelChanged) {
        putFloat(out, f.acceleration.x);
        putFloat(out, f.acceleration.y);
        putFloat(out, f.acceleration.z);
    }
    if (flags & PointerChanged) {
        putFloat(out, f.pointer.x);
        putFloat(out, f.pointer.y);
        putFloat(out, f.pointerDelta.x);
        putFloat(out, f.pointerDelta.y);
        // Bit 0 is held and bit 1 is over the UI, so the byte lies in 0 to 3.
        out.push_back(static_cast<char>((f.pointerHeld ? 1 : 0) | (f.pointerOverUI ? 2 : 0)));
    }
    if (flags & Scrolled) putFloat(out, f.scroll);
    if (flags & PointerEvents) {
        putVarint(out, f.pointerEvents.size());
        for (const ReplayPointer& p : f.pointerEvents) {
            out.push_back(static_cast<char>(p.kind));
            out.push_back(static_cast<char>(p.id));
            putFloat(out, p.pos.x);
            putFloat(out, p.pos.y);
            putFloat(out, p.window.x);
            putFloat(out, p.window.y);
        }
    }
    if (flags & Clicks) {
        putVarint(out, f.clicks.size());
        for (const std::string& c : f.clicks)
            putText(out, c);
    }
    if (flags & Captures) {
        putVarint(out, f.captures.size());
        for (const ReplayCapture& c : f.captures) {
            out.push_back(static_cast<char>(c.control));
            out.push_back(static_cast<char>(c.slot));
            putVarint(out, static_cast<uint32_t>(c.key));
            out.push_back(static_cast<char>(c.pad.kind));
            putVarint(out, static_cast<uint32_t>(c.pad.code));
        }
    }
}

// Reads the binary part. Running out of bytes is `cut` (the run stopped while writing); a value that
// cannot be right is a damaged file.
class Reader {
  public:
    // Keeps a reference to the bytes, so the string must outlive the reader. `at` must not exceed
    // its size, or the subtraction in have() would wrap.
    Reader(const std::string& b, size_t at) : b_(b), at_(at) {}
    size_t at() const { return at_; }
    bool atEnd() const { return at_ >= b_.size(); }
    bool cut() const { return cut_; }
    bool byte(uint8_t& v) {
        if (!have(1)) return false;
        v = static_cast<uint8_t>(b_[at_++]);
        return true;
    }
    // Stops after ten bytes, the last at shift 63. Ten continuation bits in a row return false
    // without setting `cut_`, so such a number counts as damage and not as an interrupted write.
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t c;
            if (!byte(c)) return false;
            v |= static_cast<uint64_t>(c & 0x7f) << shift;
            if (!(c & 0x80)) return true;
        }
        return false;
    }
    // False for a NaN or an infinity too: either would spread through the run.
    bool f32(float& f) {
        if (!have(4)) return false;
        std::memcpy(&f, b_.data() + at_, 4);
        // Moves on before the finite check, so a NaN leaves `cut_` unset and is reported as
        // damage.
        at_ += 4;
        return std::isfinite(f);
    }
    bool u64(uint64_t& v) {
        if (!have(8)) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
        at_ += 8;
        return true;
    }
    bool text(std::string& s) {
        uint64_t n;
        if (!varint(n) || !have(n)) return false;
        s.assign(b_, at_, n);
        at_ += n;
        return true;
    }

  private:
    // Compares with what is left instead of adding to `at_`, which could overflow for a large `n`.
    // Reads advance only after it succeeds, so `at_` stays within the string. Once set, `cut_`
    // stays set.
    bool have(uint64_t n) {
        if (b_.size() - at_ >= n) return true;
        cut_ = true;
        return false;
    }
    const std::string& b_;
    size_t at_;
    bool cut_ = false;
};

// One record into `out` (a frame, or the end record); false with `what` on a damaged record.
bool readFrame(Reader& r, const ReplayFrame& last, Replay& out, std::string& what) {
    auto bad = [&](const char* m) {
        what = m;
        return false;
    };
    uint8_t tag = 0;
    r.byte(tag);
    if (tag == kEndTag) {
        if (!r.u64(out.finalHash)) return bad("the end record is cut short");
        out.ended = true;
        return true;
    }
    if (tag != kFrameTag) return bad("not a frame record");
    // Starting from the previous frame carries over the step, held controls, tilt and pointer when
    // their flags are clear. Events, clicks, captures and scroll belong to a single frame and are
    // emptied.
    ReplayFrame f = last;
    f.pointerEvents.clear();
    f.clicks.clear();
    f.captures.clear();
    f.scroll = 0;
    uint64_t dt;
    if (!r.varint(dt)) return bad("a bad time step");
    if (dt == kSameStep) {
        // `f` carries the last frame's step
    } else if (dt == kRawStep) {
        uint64_t bits;
        if (!r.u64(bits)) return bad("a bad time step");
        std::memcpy(&f.dt, &bits, 8);
        // The finite test is needed for a NaN, which would pass both comparisons.
        if (!std::isfinite(f.dt) || f.dt < 0 || f.dt > kMaxDtMicros / 1e6)
            return bad("a time step out of range");
    } else {
        // 1 and 3 were handled above, so any other odd number is invalid. 33334 becomes 16667
        // microseconds, or 0.016667 seconds.
        if (dt & 1 || (dt >> 1) > kMaxDtMicros) return bad("a time step out of range");
        f.dt = static_cast<double>(dt >> 1) / 1e6;
    }
    uint64_t flags;
    if (!r.varint(flags)) return bad("a bad record");
    // An unknown flag may have bytes behind it whose length cannot be known, so reading on could
    // misplace everything after it.
    if (flags & ~static_cast<uint64_t>(KnownFlags)) return bad("a record this build does not know");
    f.adClosed = flags & AdClosed;
    f.sampled = flags & Sampled;
    if (flags & HeldChanged) {
        uint64_t held;
        if (!r.varint(held)) return bad("a bad set of held controls");
        // With nine controls the valid bits are 0 to 8: 511 shifts to 0 and passes, 512 shifts to
        // 1 and fails. Testing the 64-bit value first keeps the cast below from hiding high bits.
        if (held >> InputState::kControls) return bad("a held control this build does not have");
        f.held = static_cast<uint32_t>(held);
    }
    if ((flags & AccelChanged) &&
        !(r.f32(f.acceleration.x) && r.f32(f.acceleration.y) && r.f32(f.acceleration.z)))
        return bad("a tilt that is not a finite number");
    if (flags & PointerChanged) {
        uint8_t bits = 0;
        if (!(r.f32(f.pointer.x) && r.f32(f.pointer.y) && r.f32(f.pointerDelta.x) && r.f32(f.pointerDelta.y)))
            return bad("a pointer position that is not a finite number");
        if (!r.byte(bits) || bits > 3) return bad("unknown pointer bits");
        f.pointerHeld = bits & 1;
        f.pointerOverUI = bits & 2;
    }
    if ((flags & Scrolled) && !r.f32(f.scroll)) return bad("a scroll that is not a finite number");
    if (flags & PointerEvents) {
        uint64_t n;
        // The writer sets this flag for a non-empty list alone, so a count of zero marks damage.
        // The upper limit bounds the loop.
        if (!r.varint(n) || n == 0 || n > kMaxListed) return bad("a bad count of pointer events");
        for (uint64_t i = 0; i < n; ++i) {
            ReplayPointer p;
            uint8_t kind = 0, id = 0;
            if (!r.byte(kind) || kind > ReplayPointer::Cancel) return bad("an unknown pointer event");
            if (!r.byte(id) || id >= UiPointer::kPointers) return bad("a pointer the window does not have");
            p.kind = static_cast<ReplayPointer::Kind>(kind);
            p.id = id;
            if (!(r.f32(p.pos.x) && r.f32(p.pos.y) && r.f32(p.window.x) && r.f32(p.window.y)))
                return bad("a pointer event that is not a finite number");
            if (p.window.x <= 0 || p.window.y <= 0) return bad("a pointer event in an empty window");
            f.pointerEvents.push_back(p);
        }
    }
    if (flags & Clicks) {
        uint64_t n;
        if (!r.varint(n) || n == 0 || n > kMaxListed) return bad("a bad count of clicks");
        for (uint64_t i = 0; i < n; ++i) {
            std::string path;
            if (!r.text(path)) return bad("a bad button path");
            if (path.empty()) return bad("a click without a button path");
            f.clicks.push_back(std::move(path));
        }
    }
    if (flags & Captures) {
        uint64_t n;
        if (!r.varint(n) || n == 0 || n > kMaxListed) return bad("a bad count of new bindings");
        for (uint64_t i = 0; i < n; ++i) {
            uint8_t control = 0, slot = 0, padKind = 0;
            uint64_t key = 0, padCode = 0;
            // The control later indexes the bindings array in BindingCapture::complete, so it has
            // to be below kControls.
            if (!r.byte(control) || control >= InputState::kControls)
                return bad("a binding of an unknown control");
            if (!r.byte(slot) || slot > static_cast<uint8_t>(BindingSlot::Pad))
                return bad("an unknown binding slot");
            if (!r.varint(key) || key > 0xffff || !r.byte(padKind) || padKind > PadInput::Trigger ||
                !r.varint(padCode) || padCode > 0xff)
                return bad("a binding to an unknown input");
            f.captures.push_back({static_cast<Control>(control),
                                  static_cast<BindingSlot>(slot),
                                  static_cast<int>(key),
                                  {static_cast<PadInput::Kind>(padKind), static_cast<int>(padCode)}});
        }
    }
    // Appended once the checks above have passed, so a damaged or cut record adds no frame.
    out.frames.push_back(std::move(f));
    return true;
}

// "<len>:<bytes>" at `pos` of `line`; moves `pos` past it.
bool lengthPrefixed(const std::string& text, size_t& pos, std::string& out) {
    size_t colon = text.find(':', pos);
    // At most nine digits, so the number fits an unsigned long and stoul cannot throw for its
    // size. An empty length is refused too.
    if (colon == std::string::npos || colon == pos || colon - pos > 9) return false;
    for (size_t i = pos; i < colon; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    size_t n = std::stoul(text.substr(pos, colon - pos));
    // "5:a b c" yields "a b c" and moves `pos` by 7. A length beyond the remaining bytes is
    // refused, and `pos` stays put on failure.
    if (n > text.size() - colon - 1) return false;
    out = text.substr(colon + 1, n);
    pos = colon + 1 + n;
    return true;
}

bool parseU64(const std::string& s, uint64_t& v, int base = 10) {
    // Twenty characters is the longest a 64-bit decimal gets. strtoull would accept a sign and
    // turn "-1" into the largest value, so the first character is checked as well.
    if (s.empty() || s.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtoull(s.c_str(), &end, base);
    return *end == 0 && errno == 0 && s[0] != '-' && s[0] != '+' && s[0] != ' ';
}
}  // namespace

// Reads the header field by field, then records until the end record or the end of the bytes. A
// run that stopped early still returns true, with `out.ended` false and its complete frames kept,
// so a caller that needs a full run must look at that flag. On false, `out` may be partly filled.
bool parseReplay(const std::string& bytes, const std::string& label, Replay& out, std::string& err) {
    out = Replay{};
    size_t pos = 0;
    int lineNo = 0;
    auto fail = [&](const std::string& m) {
        err = label + ": " + m;
        return false;
    };
    // One header line up to '\n' from `pos`; false at the end of the bytes.
    auto line = [&](std::string& l) {
        size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) return false;
        l = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        return true;
    };
    auto field = [&](const char* name, std::string& value) {
        std::string l;
        std::string want = std::string(name) + " ";
        // Taken before line() advances the counter, so the message names the line that was
        // expected to hold the field.
        const int n = lineNo + 1;
        if (!line(l) || l.rfind(want, 0) != 0)
            return fail("header line " + std::to_string(n) + ": expected '" + name + " ...'");
        value = l.substr(want.size());
        return true;
    };

    std::string l;
    if (!line(l) || l.rfind(kMagic, 0) != 0)
        return fail("not a replay file (it does not start with 'zorvanta replay')");
    // "zorvanta replay 1" leaves "1". The size test keeps substr from starting past the end when
    // nothing follows the magic.
    std::string fmt = l.size() > std::strlen(kMagic) + 1 ? l.substr(std::strlen(kMagic) + 1) : "";
    if (fmt != std::to_string(kFormat))
        return fail("replay format '" + fmt + "', this build reads format " + std::to_string(kFormat));
    ReplayHeader& h = out.header;
    std::string v;
    if (!field("version", h.version)) return false;
    if (!field("content", v)) return false;
    if (v.size() != 16 || !parseU64(v, h.content, 16))
        return fail("header: content digest '" + v + "' is not 16 hex digits");
    if (!field("seed", v)) return false;
    if (!parseU64(v, h.seed)) return fail("header: seed '" + v + "' is not a non-negative integer");
    {
        // The scene name is length-prefixed: it may hold anything, a line break too.
        size_t p = pos + 6;
        // The tests guard one another from left to right: `p` is used as an index only after
        // lengthPrefixed has succeeded and `p` is known to lie inside the bytes.
        if (bytes.compare(pos, 6, "scene ") != 0 || !lengthPrefixed(bytes, p, h.scene) || p >= bytes.size() ||
            bytes[p] != '\n')
            return fail("header line " + std::to_string(lineNo + 1) + ": bad scene name");
        // Line breaks inside the name are counted, so later messages still give the line number in
        // the file.
        lineNo += 1 + static_cast<int>(std::count(h.scene.begin(), h.scene.end(), '\n'));
        pos = p + 1;
    }
    if (!field("clock", h.clock)) return false;
    if (!field("ads", h.ads)) return false;
    if (h.ads != "fill" && h.ads != "none" && h.ads != "flaky")
        return fail("header: ad network '" + h.ads + "' (fill, none or flaky)");
    if (!field("store", v)) return false;
    uint64_t count;
    if (!parseU64(v, count) || count > 1'000'000) return fail("header: store count '" + v + "'");
    for (uint64_t i = 0; i < count; ++i) {
        ReplayStoreValue sv;
        const size_t start = pos;
        auto bad = [&](const std::string& m) {
            return fail("saved value " + std::to_string(i + 1) + ": " + m);
        };
        if (bytes.size() - pos < 2 || bytes[pos + 1] != ' ') return bad("expected 'i', 'f' or 't' and a key");
        char kind = bytes[pos];
        size_t p = pos + 2;
        if (!lengthPrefixed(bytes, p, sv.key) || p >= bytes.size() || bytes[p] != ' ') return bad("bad key");
        ++p;
        if (kind == 't') {
            sv.kind = StoreEntry::Text;
            if (!lengthPrefixed(bytes, p, sv.s)) return bad("bad text for '" + sv.key + "'");
        } else {
            size_t nl = bytes.find('\n', p);
            if (nl == std::string::npos) return bad("no end of line");
            std::string num = bytes.substr(p, nl - p);
            char* end = nullptr;
            if (kind == 'i') {
                sv.kind = StoreEntry::Int;
                errno = 0;
                long long n = std::strtoll(num.c_str(), &end, 10);
                if (num.empty() || *end || errno || n < INT32_MIN || n > INT32_MAX)
                    return bad("'" + sv.key + "' is an int, got '" + num + "'");
                sv.i = static_cast<int>(n);
            } else if (kind == 'f') {
                sv.kind = StoreEntry::Float;
                // strtof reads the hexadecimal form headerText writes and gives back the same
                // float. An overflow comes out infinite and is refused.
                sv.f = std::strtof(num.c_str(), &end);
                if (num.empty() || *end || !std::isfinite(sv.f))
                    return bad("'" + sv.key + "' is a float, got '" + num + "'");
            } else {
                return bad(std::string("unknown kind '") + kind + "' (i, f or t)");
            }
            // Puts `p` on the line break, where it also has to stand after a text value, so one
            // check below serves the three kinds.
            p = nl;
        }
        if (p >= bytes.size() || bytes[p] != '\n')
            return bad("expected the end of the line after '" + sv.key + "'");
        pos = p + 1;
        lineNo += static_cast<int>(std::count(bytes.begin() + static_cast<long>(start),
                                              bytes.begin() + static_cast<long>(pos), '\n'));
        h.store.push_back(std::move(sv));
    }
    if (!line(l) || l != "frames") return fail("header: expected 'frames' after the saved values");

    Reader r(bytes, pos);
    // The same default frame that ReplayWriter starts from, so the first record's differences
    // resolve alike.
    ReplayFrame last;
    while (!r.atEnd()) {
        const size_t at = r.at();
        std::string what;
        if (!readFrame(r, last, out, what)) {
            if (r.cut()) break;  // the last frame was cut short: the run stopped while writing it
            return fail("frame " + std::to_string(out.frames.size() + 1) + " at byte " + std::to_string(at) +
                        ": " + what);
        }
        // Tested before frames.back() is used, since an end record adds no frame and a run may
        // have none.
        if (out.ended) {
            if (!r.atEnd()) return fail("bytes after the end record at byte " + std::to_string(r.at()));
            return true;
        }
        last = out.frames.back();
    }
    return true;
}

bool readReplay(const std::string& path, Replay& out, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot open the replay";
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        err = path + ": cannot read the replay";
        return false;
    }
    return parseReplay(bytes, path, out, err);
}

ReplayWriter::~ReplayWriter() {
    if (file_) std::fclose(file_);  // no end record: a reader sees a run that did not end cleanly
}

bool ReplayWriter::open(const std::string& path, const ReplayHeader& h, std::string& err) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        err = path + ": cannot write the replay: " + std::strerror(errno);
        return false;
    }
    path_ = path;
    std::string text = headerText(h);
    std::fwrite(text.data(), 1, text.size(), file_);
    // Hands the header to the system at once, so it need not wait in the buffer for the first
    // frames.
    std::fflush(file_);
    last_ = ReplayFrame{};
    frames_ = 0;
    buf_.reserve(256);
    return true;
}

void ReplayWriter::frame(const ReplayFrame& f) {
    if (!file_) return;
    buf_.clear();
    encodeFrame(buf_, f, last_);
    std::fwrite(buf_.data(), 1, buf_.size(), file_);
    // Copies just the fields encodeFrame compares with the previous frame, which spares the lists
    // and strings. A new field stored as a difference has to be added here too, or later frames
    // would be encoded against a value the reader does not have.
    last_.dt = f.dt;
    last_.held = f.held;
    last_.acceleration = f.acceleration;
    last_.pointer = f.pointer;
    last_.pointerDelta = f.pointerDelta;
    last_.pointerHeld = f.pointerHeld;
    last_.pointerOverUI = f.pointerOverUI;
    ++frames_;
}

// Writes the end record, a tag and eight bytes of hash, which is what sets `ended` on reading.
// Clearing file_ makes later frame() and close() calls do nothing and keeps the destructor from
// closing the file twice.
void ReplayWriter::close(uint64_t finalHash) {
    if (!file_) return;
    buf_.clear();
    buf_.push_back(static_cast<char>(kEndTag));
    putU64(buf_, finalHash);
    std::fwrite(buf_.data(), 1, buf_.size(), file_);
    std::fclose(file_);
    file_ = nullptr;
}

// Builds in memory the bytes a writer would put in a file for the same header and frames. Without
// `ended` the end record is left off, as for a run that was interrupted.
std::string ReplayWriter::encode(const Replay& r) {
    std::string out = headerText(r.header);
    ReplayFrame last;
    for (const ReplayFrame& f : r.frames) {
        encodeFrame(out, f, last);
        last = f;
    }
    if (r.ended) {
        out.push_back(static_cast<char>(kEndTag));
        putU64(out, r.finalHash);
    }
    return out;
}

void ReplayRecorder::beginFrame(double dt) {
    // A frame still open is written first; setting the new step before that would put it on the
    // old frame.
    if (open_) endFrame();
    // Events noted since the last frame (a closed ad, a captured key) belong to this one.
    frame_.dt = dt;
    open_ = true;
}

// Without a call in some frame, the earlier values stay in frame_ and count as unchanged, and the
// Sampled flag stays clear.
void ReplayRecorder::sampled(const InputState& s) {
    frame_.sampled = true;
    frame_.held = heldBits(s);
    frame_.acceleration = s.acceleration;
    frame_.pointer = s.pointer;
    frame_.pointerDelta = s.pointerDelta;
    frame_.pointerHeld = s.pointerHeld;
    frame_.pointerOverUI = s.pointerOverUI;
    frame_.scroll = s.scroll;
}

void ReplayRecorder::endFrame() {
    if (!open_) return;
    writer_.frame(frame_);
    open_ = false;
    // Held controls, tilt and pointer are kept for the next frame; the parts that belong to one
    // frame are emptied so they are not written twice.
    frame_.pointerEvents.clear();
    frame_.clicks.clear();
    frame_.captures.clear();
    frame_.adClosed = false;
    frame_.sampled = false;
    frame_.scroll = 0;
}

// Past the last frame the state is left as it is. current_ is read here and not advanced. Bindings
// are applied first, then clicks, then controls and pointer events.
void ReplayInput::sample(InputState& s, double) {
    if (current_ >= replay_.frames.size()) return;
    const ReplayFrame& f = replay_.frames[current_];
    // Goes to complete() directly, so no capture need be active in the replayed run.
    for (const ReplayCapture& c : f.captures)
        BindingCapture::complete(c.control, c.slot, c.key, c.pad);
    for (const std::string& path : f.clicks) {
        Object* o = findByPath(path);
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (b) b->press();  // the recording saw it clickable; a button that is not now means a divergence
    }
    // << binds tighter than &, so the loop tests bit c: a value of 4 sets held[2], which is Left,
    // and clears the others.
    for (int c = 0; c < InputState::kControls; ++c)
        s.held[c] = f.held & 1u << c;
    s.acceleration = f.acceleration;
    // The window's own pointer path, with the window's layout at the time of each event.
    UiPointer& pointer = pointer_;
    for (const ReplayPointer& p : f.pointerEvents) {
        UiLayout l;
        l.width = p.window.x;
        l.height = p.window.y;
        switch (p.kind) {
            case ReplayPointer::Down:
                pointer.press(p.id, p.pos, l);
                break;
            case ReplayPointer::Up:
                pointer.release(p.id, p.pos, l);
                break;
            case ReplayPointer::Move:
                pointer.move(p.id, p.pos, l);
                break;
            case ReplayPointer::Cancel:
                pointer.cancel();
                break;
        }
    }
    // Assigned after the events have been replayed, so the recorded pointer values have the last
    // word in `s`.
    s.pointer = f.pointer;
    s.pointerDelta = f.pointerDelta;
    s.pointerHeld = f.pointerHeld;
    s.pointerOverUI = f.pointerOverUI;
    s.scroll = f.scroll;
}

// Mixes names and contents into one hash, so renaming a file counts as a change just as editing it
// does. A missing or empty directory yields the starting value.
uint64_t contentDigest(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no defined order, and the hash depends on the order of the files.
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<uint8_t>(p[i]);
            h *= 1099511628211ull;
        }
    };
    for (const fs::path& f : files) {
        // A path relative to `dir`, with forward slashes, keeps the directory's own location and
        // the system's separator out of the digest.
        std::string rel = fs::relative(f, dir, ec).generic_string();
        mix(rel.data(), rel.size() + 1);  // the terminating 0 separates name from bytes
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        mix(bytes.data(), bytes.size());
    }
    return h;
}

// Keeps just the digits of the time: "12:34:56" with serial 7 gives "replay-123456-07.zvr". The
// serial wraps at 100, so 107 also gives 07.
std::string replayFileName(const std::string& localDateTime, int serial) {
    std::string stamp;
    for (char c : localDateTime)
        if (c >= '0' && c <= '9') stamp += c;
    char b[64];
    std::snprintf(b, sizeof b, "replay-%s-%02d.zvr", stamp.c_str(), serial % 100);
    return b;
}

void pruneReplays(const std::string& dir, size_t keep) {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Files with another prefix or extension are not counted against `keep` and are not
        // removed.
        if (name.rfind("replay-", 0) == 0 && it->path().extension() == ".zvr") found.push_back(it->path());
    }
    if (found.size() <= keep) return;
    std::sort(found.begin(), found.end());  // the names sort by the time they were recorded
    // Removes from the front, where the oldest names are: with 12 found and 10 to keep, i takes 0
    // and 1. A file that cannot be removed is passed over, since `ec` is not looked at.
    for (size_t i = 0; i + keep < found.size(); ++i)
        fs::remove(found[i], ec);
}

}  // namespace zv

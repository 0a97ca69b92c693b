// Replay files: what they keep, how a damaged or cut-short file is read, and the pointer events played
// back through the window's own layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "platform/input/replay.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

// Builds the replay that the file format tests below share. Its values are chosen to be awkward: a
// line break inside the scene name, a key with spaces, an empty text. The damage test looks for
// pieces of its encoded header such as "seed 42", "store 4" and "scene 25:" (the scene name is 25
// characters long, its line break counted), so a header value changed here has to be changed there
// too.
Replay sampleReplay() {
    Replay r;
    r.header.version = "abc123+0f";
    r.header.content = 0x0123456789abcdefull;
    r.header.seed = 42;
    r.header.scene = "Stage 1\nwith a line break";
    r.header.clock = "2026-12-24T01:02:03";
    r.header.ads = "flaky";
    r.header.store = {{"Cash", StoreEntry::Int, -7, 0, ""},
                      {"CurVolALL", StoreEntry::Float, 0, 0.1f, ""},
                      {"a key with spaces", StoreEntry::Text, 0, 0, "two\nlines 5:x"},
                      {"empty", StoreEntry::Text, 0, 0, ""}};
    // One frame is altered and pushed again and again. push_back copies it, so what an earlier
    // step set stays set: the third frame still has the second's held controls and tilt.
    ReplayFrame f;
    f.dt = 1.0 / 60.0;  // not whole microseconds: kept bit for bit
    f.sampled = true;
    r.frames.push_back(f);
    // Exactly 16667 microseconds, so the sample holds a step of whole microseconds beside the one
    // that is not.
    f.dt = 0.016667;
    // Bit n stands for the Control whose value is n; the recorder test below unpacks the mask the
    // same way. The shifts bind tighter than the |, so no brackets are needed.
    f.held = 1u << static_cast<int>(Control::Accelerate) | 1u << static_cast<int>(Control::Back);
    f.acceleration = {0.25f, -0.5f, -1};
    r.frames.push_back(f);
    f.pointer = {100.5f, 200};
    f.pointerDelta = {-3, 4};
    f.pointerHeld = true;
    f.pointerOverUI = true;
    f.scroll = -1.5f;
    // The three events differ in kind, pointer and window size, so an event read back with its
    // neighbour's window would show up.
    f.pointerEvents = {{ReplayPointer::Down, 0, {10, 20}, {1280, 720}},
                       {ReplayPointer::Move, 3, {11, 21}, {1920, 1080}},
                       {ReplayPointer::Cancel, 0, {}, {640, 480}}};
    f.clicks = {"Canvas/PauseButton"};
    f.captures = {{Control::Accelerate, BindingSlot::Key1, 14, {}},
                  {Control::Back, BindingSlot::Pad, 0, {PadInput::Trigger, 5}}};
    r.frames.push_back(f);
    ReplayFrame still = f;  // a full-screen ad was up: nothing sampled, the ad closed before it
    // What belongs to a single frame (events, clicks, captures, scroll) is emptied, while held
    // controls, tilt and pointer keep the third frame's values. The round trip expects them back
    // like that, although nothing was sampled.
    still.pointerEvents.clear();
    still.clicks.clear();
    still.captures.clear();
    still.scroll = 0;
    still.sampled = false;
    still.adClosed = true;
    still.dt = 0;
    r.frames.push_back(still);
    // With the end set, the encoding closes with an end record that carries the hash. The
    // cut-short test relies on that record being the last 9 bytes.
    r.ended = true;
    r.finalHash = 0xfedcba9876543210ull;
    return r;
}

// Compares with == and not within a tolerance, because a replay has to give back the very bits it
// was given. The index i is there only to name the frame in a failure message.
void expectSameFrame(const ReplayFrame& a, const ReplayFrame& b, size_t i) {
    EXPECT_EQ(a.dt, b.dt) << "frame " << i;
    EXPECT_EQ(a.held, b.held) << "frame " << i;
    EXPECT_EQ(a.sampled, b.sampled) << "frame " << i;
    EXPECT_EQ(a.adClosed, b.adClosed) << "frame " << i;
    EXPECT_EQ(a.acceleration.x, b.acceleration.x) << "frame " << i;
    EXPECT_EQ(a.acceleration.y, b.acceleration.y) << "frame " << i;
    EXPECT_EQ(a.acceleration.z, b.acceleration.z) << "frame " << i;
    EXPECT_EQ(a.pointer.x, b.pointer.x) << "frame " << i;
    EXPECT_EQ(a.pointer.y, b.pointer.y) << "frame " << i;
    EXPECT_EQ(a.pointerDelta.x, b.pointerDelta.x) << "frame " << i;
    EXPECT_EQ(a.pointerDelta.y, b.pointerDelta.y) << "frame " << i;
    EXPECT_EQ(a.pointerHeld, b.pointerHeld) << "frame " << i;
    EXPECT_EQ(a.pointerOverUI, b.pointerOverUI) << "frame " << i;
    EXPECT_EQ(a.scroll, b.scroll) << "frame " << i;
    EXPECT_EQ(a.clicks, b.clicks) << "frame " << i;
    // Guards the indexing in the loop below. A failed ASSERT leaves this helper but not the test
    // that called it, so the caller goes on to its next frame.
    ASSERT_EQ(a.captures.size(), b.captures.size()) << "frame " << i;
    for (size_t c = 0; c < a.captures.size(); ++c) {
        EXPECT_EQ(a.captures[c].control, b.captures[c].control) << "frame " << i;
        EXPECT_EQ(a.captures[c].slot, b.captures[c].slot) << "frame " << i;
        EXPECT_EQ(a.captures[c].key, b.captures[c].key) << "frame " << i;
        EXPECT_EQ(a.captures[c].pad, b.captures[c].pad) << "frame " << i;
    }
    ASSERT_EQ(a.pointerEvents.size(), b.pointerEvents.size()) << "frame " << i;
    for (size_t e = 0; e < a.pointerEvents.size(); ++e) {
        EXPECT_EQ(a.pointerEvents[e].kind, b.pointerEvents[e].kind) << "frame " << i << " event " << e;
        EXPECT_EQ(a.pointerEvents[e].id, b.pointerEvents[e].id) << "frame " << i << " event " << e;
        EXPECT_EQ(a.pointerEvents[e].pos.x, b.pointerEvents[e].pos.x) << "frame " << i << " event " << e;
        EXPECT_EQ(a.pointerEvents[e].window.y, b.pointerEvents[e].window.y)
            << "frame " << i << " event " << e;
    }
}

}  // namespace

// Encodes the sample in memory and parses it back, with no file on disk; "r.zvr" is just the name
// an error message would start with.
TEST(ReplayFile, KeepsTheStartAndEveryFrameBitForBit) {
    const Replay want = sampleReplay();
    Replay got;
    std::string err;
    ASSERT_TRUE(parseReplay(ReplayWriter::encode(want), "r.zvr", got, err)) << err;
    EXPECT_EQ(got.header.version, want.header.version);
    EXPECT_EQ(got.header.content, want.header.content);
    EXPECT_EQ(got.header.seed, want.header.seed);
    EXPECT_EQ(got.header.scene, want.header.scene);
    EXPECT_EQ(got.header.clock, want.header.clock);
    EXPECT_EQ(got.header.ads, want.header.ads);
    // Has to stop the test if it fails, since the loop below indexes both stores by the length of
    // the wanted one.
    ASSERT_EQ(got.header.store.size(), want.header.store.size());
    for (size_t i = 0; i < want.header.store.size(); ++i) {
        EXPECT_EQ(got.header.store[i].key, want.header.store[i].key);
        EXPECT_EQ(got.header.store[i].kind, want.header.store[i].kind);
        EXPECT_EQ(got.header.store[i].i, want.header.store[i].i);
        // The header is text and 0.1f has no exact binary form, so this holds only if the number
        // is written with enough digits to find the same float again.
        EXPECT_EQ(got.header.store[i].f, want.header.store[i].f) << "a float read back exactly";
        EXPECT_EQ(got.header.store[i].s, want.header.store[i].s);
    }
    ASSERT_EQ(got.frames.size(), want.frames.size());
    for (size_t i = 0; i < want.frames.size(); ++i)
        expectSameFrame(got.frames[i], want.frames[i], i);
    EXPECT_TRUE(got.ended);
    EXPECT_EQ(got.finalHash, want.finalHash);
}

// The writer, frame by frame, as a run records, gives the same bytes as the whole replay encoded at once.
TEST(ReplayFile, TheRecorderWritesWhatTheFramesSampled) {
    const Replay want = sampleReplay();
    // The process id in the name keeps test processes running at the same time from writing to one
    // another's file.
    const auto path =
        std::filesystem::temp_directory_path() / ("zv-replay-" + std::to_string(getpid()) + ".zvr");
    {
        // The writer and recorder live in a block of their own, so both are gone before the file
        // is read back.
        ReplayWriter w;
        std::string err;
        ASSERT_TRUE(w.open(path.string(), want.header, err)) << err;
        ReplayRecorder rec(w);
        for (const ReplayFrame& f : want.frames) {
            // As the window runs: its event pump (a closed ad, a captured key) before the frame, the
            // pointer and the script while the frame samples.
            if (f.adClosed) rec.adClosed();
            for (const ReplayCapture& c : f.captures)
                rec.captured(c);
            rec.beginFrame(f.dt);
            for (const std::string& c : f.clicks)
                rec.clicked(c);
            for (const ReplayPointer& p : f.pointerEvents)
                rec.pointer(p);
            // The fourth frame skips this call, though in the sample it still has the third
            // frame's controls and pointer. The recorder is given no state for it and must still
            // produce the bytes that encode makes from those values.
            if (f.sampled) {
                InputState s;
                // Undoes the mask built in the sample: & binds looser than <<, so this tests bit c
                // of held.
                for (int c = 0; c < InputState::kControls; ++c)
                    s.held[c] = f.held & 1u << c;
                s.acceleration = f.acceleration;
                s.pointer = f.pointer;
                s.pointerDelta = f.pointerDelta;
                s.pointerHeld = f.pointerHeld;
                s.pointerOverUI = f.pointerOverUI;
                s.scroll = f.scroll;
                rec.sampled(s);
            }
            rec.endFrame();
        }
        // Takes the same hash as the sample, because encode writes it into the end record and the
        // two files are compared whole.
        w.close(want.finalHash);
    }
    // Binary mode, as the frames are raw bytes that a text mode could translate on some platforms.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_EQ(bytes, ReplayWriter::encode(want));
}

// A run that crashed leaves a file without its end record, possibly cut inside a frame: it still plays
// every whole frame it holds, and never reads past what is there.
TEST(ReplayFile, ACutShortFilePlaysItsWholeFrames) {
    const Replay want = sampleReplay();
    const std::string bytes = ReplayWriter::encode(want);
    // The first byte after the "frames" line, whose 7 characters include the line break. Cuts
    // start here, so the header is whole in each of them and the first cut leaves no frames at
    // all.
    const size_t framesAt = bytes.find("frames\n") + 7;
    Replay whole;
    std::string err;
    // Stops one byte short of the full length, so the end record is never complete and ended must
    // stay false. Most cuts fall inside a frame; that is still a successful parse, with the torn
    // frame dropped.
    for (size_t cut = framesAt; cut < bytes.size(); ++cut) {
        Replay got;
        ASSERT_TRUE(parseReplay(bytes.substr(0, cut), "r.zvr", got, err)) << "cut at " << cut << ": " << err;
        EXPECT_FALSE(got.ended) << "cut at " << cut;
        // A frame too many would make the loop below read past the end of want.frames.
        ASSERT_LE(got.frames.size(), want.frames.size());
        for (size_t i = 0; i < got.frames.size(); ++i)
            expectSameFrame(got.frames[i], want.frames[i], i);
    }
    Replay got;
    ASSERT_TRUE(parseReplay(bytes.substr(0, bytes.size() - 9), "r.zvr", got, err)) << err;
    EXPECT_EQ(got.frames.size(), want.frames.size()) << "only the end record missing";
}

// Each damage is reported with the file's name and what is wrong with it.
TEST(ReplayFile, DamageIsReportedWithTheFileAndWhatIsWrong) {
    const std::string good = ReplayWriter::encode(sampleReplay());
    const size_t framesAt = good.find("frames\n") + 7;
    // Swaps the first match in a copy of the good file and adjusts no length or count around it;
    // that mismatch is the damage in cases such as "scene 99:" or "store 5". If the text is not
    // found, the EXPECT names it and the replace then throws.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Overwrites one byte without moving the rest, so offsets counted from framesAt stay right.
    auto setByte = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    std::string nanTilt = good.substr(0, framesAt);
    // The length is given because the bytes begin with a zero; built from the bare literal, the
    // string would be empty.
    nanTilt += std::string("\0\x02\x04", 3);  // a frame of 1 us that changes the tilt
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Completes the three floats of the tilt: 4 bytes of NaN for x, then 8 zero bytes for y and z.
    // Were the frame short, it would count as cut off and be accepted, and the NaN would go
    // unreported.
    nanTilt.append(reinterpret_cast<const char*>(&nan), 4).append(8, '\0');
    std::string badPointer = good.substr(0, framesAt);
    badPointer += std::string("\0\x02\x20\x01\x00\x0c", 6);  // one press by pointer 12
    // Fills in the event's position and window, four floats of 4 bytes, so that the pointer's
    // number is what the reader objects to and not a torn frame.
    badPointer.append(16, '\0');
    // In each row, says is a piece of the expected message and not the whole of it, so the wording
    // around it can change freely.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "not a replay file"},
        {"another file", "{\"objects\": []}\n", "not a replay file"},
        {"a newer format", replace("zorvanta replay 1", "zorvanta replay 2"), "replay format '2'"},
        {"no version", replace("version ", "versio "), "expected 'version"},
        {"a short content digest", replace("content 0123456789abcdef", "content 0123"), "content digest"},
        {"a negative seed", replace("seed 42", "seed -42"), "seed '-42'"},
        {"a scene longer than its line", replace("scene 25:", "scene 99:"), "bad scene name"},
        {"an unknown ad network", replace("ads flaky", "ads always"), "ad network 'always'"},
        {"an int that is not one", replace("i 4:Cash -7", "i 4:Cash 7.5"), "'Cash' is an int"},
        {"a float that is not finite", replace("f 9:CurVolALL ", "f 9:CurVolALL inf"), "is a float"},
        {"an unknown kind of value", replace("i 4:Cash", "b 4:Cash"), "unknown kind 'b'"},
        {"a text longer than the file", replace("t 5:empty 0:", "t 5:empty 9999:"), "bad text"},
        {"fewer values than counted", replace("store 4", "store 5"), "expected 'i', 'f' or 't'"},
        {"no frames line", replace("frames\n", "framez\n"), "expected 'frames'"},
        {"an unknown record", setByte(framesAt, 7), "frame 1 at byte"},
        {"a step of an odd length", setByte(framesAt + 1, 5), "time step out of range"},
        {"a record of a later build", good.substr(0, framesAt) + std::string("\0\x02\x80\x04", 4),
         "a record this build does not know"},
        {"a tilt that is not a number", nanTilt, "tilt that is not a finite number"},
        {"a pointer the window does not have", badPointer, "pointer the window does not have"},
        {"bytes after the end", good + "x", "bytes after the end record"},
    };
    for (const auto& c : cases) {
        Replay r;
        std::string err;
        EXPECT_FALSE(parseReplay(c.bytes, "runs/r.zvr", r, err)) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file's name.
        EXPECT_EQ(err.rfind("runs/r.zvr: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    }
}

// The directory does not exist either, so the open is sure to fail. Here the whole message is
// compared, not a piece of it.
TEST(ReplayFile, AMissingFileIsNamed) {
    Replay r;
    std::string err;
    EXPECT_FALSE(readReplay("/nonexistent/dir/r.zvr", r, err));
    EXPECT_EQ(err, "/nonexistent/dir/r.zvr: cannot open the replay");
}

// The window keeps the newest replays; the names sort by when they were recorded, other files stay.
TEST(ReplayFile, PruningKeepsTheNewestAndNothingElse) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zv-replays-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, which would otherwise be
    // counted among the replays.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> names;
    // Out of order on purpose: across a day, a minute and a serial within one second.
    const char* stamps[] = {"2026-12-24T10:00:00", "2026-12-23T23:59:59", "2026-12-24T09:59:00",
                            "2026-12-24T10:00:00", "2026-12-22T00:00:00"};
    int serial = 0;
    // The serials run 0, 1, 0, 1, 0, so the two recordings of 10:00:00 become -00 and -01. The
    // newest three by name are those two and 09:59:00.
    for (const char* s : stamps)
        names.push_back(replayFileName(s, serial++ % 2));
    // The files are created in the order of the stamps, so the one from the 22nd is the last
    // written. Pruning by file time would keep it; pruning by name removes it.
    for (const std::string& n : names)
        std::ofstream(dir / n) << "x";
    // Two files that must survive without using up the limit of 3: one unlike a replay, and one
    // that shares the "replay-" start but not the ending.
    std::ofstream(dir / "notes.txt") << "mine";
    std::ofstream(dir / "replay-keep.txt") << "not a replay";
    pruneReplays((dir).string(), 3);
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    // A directory is listed in no particular order. The wanted list is written already sorted,
    // digits before letters, which puts "replay-keep.txt" last.
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {"notes.txt", "replay-20261224095900-00.zvr",
                                     "replay-20261224100000-00.zvr", "replay-20261224100000-01.zvr",
                                     "replay-keep.txt"};
    EXPECT_EQ(left, want);
    fs::remove_all(dir);
}

// Pointer events play back through the layout of the window they happened in: in a window twice as
// wide, a press at the slider's stretched left end is that end, and not a press beside it.
class ReplayPointerPlayback : public test::EngineFixture {};

TEST_F(ReplayPointerPlayback, EventsHitWhatTheyHitInTheirWindow) {
    // The slider is 400 wide around x 640, so in the 1280x720 window it runs from 440 to 840, and
    // its values run from 0 to 100 along that width.
    build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "position": [640, 360, 0], "scale": [400, 40, 1],
         "components": [{"type": "Slider", "minValue": 0, "maxValue": 100, "value": 30}]}]}]})");
    frames(1);
    Slider* slider = findByPath("Canvas/Volume")->getComponent<Slider>();
    // Press and drag are in pixels of that row's own window, and after is the value the slider
    // should end with.
    struct Row {
        Vec2 window, press, drag;
        float after;
    };
    // The value is the drag's distance from the left end over the width: (1280 - 1080) / 400 gives
    // 50 in the wide window, (740 - 440) / 400 gives 75 in the reference one. In the last row the
    // press at 1080 lies beyond 840, so the slider is not grabbed and the drag leaves it at 30.
    const Row rows[] = {
        {{2560, 720}, {1080, 360}, {1280, 360}, 50},  // stretched: the rect is 1080..1480 there
        {{1280, 720}, {440, 360}, {740, 360}, 75},  // the reference window itself
        {{1280, 720}, {1080, 360}, {1280, 360}, 30},  // the same press in a smaller window misses
    };
    for (const Row& row : rows) {
        // The rows share one slider. Without this reset the last row, which expects an untouched
        // 30, would find the 75 of the row before.
        slider->setValue(30);
        Replay r;
        ReplayFrame f;
        f.sampled = true;
        // Press, drag and release all fall in a single frame, so they must be played in order,
        // each with the window size it was recorded with.
        f.pointerEvents = {{ReplayPointer::Down, 0, row.press, row.window},
                           {ReplayPointer::Move, 0, row.drag, row.window},
                           {ReplayPointer::Up, 0, row.drag, row.window}};
        r.frames.push_back(f);
        ReplayInput in(r);
        // Steps to the first recorded frame, which sample then plays. The state filled into s is
        // not looked at; what counts is the effect on the slider.
        in.next();
        InputState s;
        in.sample(s, 0);
        EXPECT_FLOAT_EQ(slider->value(), row.after) << row.window.x << "x" << row.window.y;
    }
}

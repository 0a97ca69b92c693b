#pragma once
// Recorded runs: what a run started from (build, content, seed, scene, clock, saved progress) and every
// frame's time step and input, so the run can be played again to the same final state.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop/ui_layer.h"
#include "platform/input/input.h"
#include "platform/input/player_settings.h"
#include "platform/store/store.h"

namespace zv {

// A pointer event as the window delivered it: window pixels, and the window's size then (the layout
// decides which button a point hits, so playing it back needs the same layout).
struct ReplayPointer {
    enum Kind : uint8_t { Down, Up, Move, Cancel };
    Kind kind = Down;
    uint8_t id = 0;
    Vec2 pos, window;
};

// A key or pad input the player gave a control's binding slot in the controls panel.
struct ReplayCapture {
    Control control = Control::Accelerate;
    BindingSlot slot = BindingSlot::Key1;
    int key = 0;
    PadInput pad;
};

struct ReplayStoreValue {
    std::string key;
    StoreEntry::Kind kind = StoreEntry::Int;
    int i = 0;
    float f = 0;
    std::string s;
};

struct ReplayHeader {
    std::string version;  // the build that recorded it
    uint64_t content = 0;  // digest of the content files it ran on
    uint64_t seed = 1;
    std::string scene;  // empty: the build list's boot scene
    std::string clock;  // local date and time the game's clock started at, "YYYY-MM-DDTHH:MM:SS"
    std::string ads = "fill";
    std::vector<ReplayStoreValue> store;  // the saved progress before the first scene
};

struct ReplayFrame {
    double dt = 0;  // the frame's time step, seconds, bit for bit
    bool adClosed = false;  // the player closed a full-screen ad before this frame
    bool sampled = false;  // the frame sampled input (a full-screen ad stops the game underneath)
    uint32_t held = 0;  // one bit a control
    Vec3 acceleration{0, 0, -1};
    Vec2 pointer, pointerDelta;
    bool pointerHeld = false, pointerOverUI = false;
    float scroll = 0;
    std::vector<ReplayPointer> pointerEvents;  // in the order the window handled them
    std::vector<std::string> clicks;  // buttons a script clicked by path, before the frame's keys
    std::vector<ReplayCapture> captures;  // before the frame, as the window's event pump took them
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    bool ended = false;  // the recording was closed: `finalHash` holds the run's last state
    uint64_t finalHash = 0;
};

// Reads a replay; false with "FILE: what is wrong" (a missing end record is not an error: a run that
// crashed still plays up to its last whole frame, and `ended` says so).
bool readReplay(const std::string& path, Replay& out, std::string& err);
bool parseReplay(const std::string& bytes, const std::string& label, Replay& out, std::string& err);

// Writes a replay as it is recorded: the header at once, frames as they happen, the end record last.
class ReplayWriter {
  public:
    ~ReplayWriter();
    bool open(const std::string& path, const ReplayHeader& h, std::string& err);
    void frame(const ReplayFrame& f);
    // The end record with the run's final hash; the file is complete after it.
    void close(uint64_t finalHash);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    uint64_t frames() const { return frames_; }
    // The encoded bytes of a whole replay (tests and fuzzing).
    static std::string encode(const Replay& r);

  private:
    std::FILE* file_ = nullptr;
    std::string path_, buf_;
    ReplayFrame last_;
    uint64_t frames_ = 0;
};

// Builds frame records from the input the frame loop sampled. What is noted between two frames (the
// window's event pump runs there) goes into the next one.
class ReplayRecorder {
  public:
    explicit ReplayRecorder(ReplayWriter& w) : writer_(w) {}
    // Start of a frame of `dt` seconds.
    void beginFrame(double dt);
    void adClosed() { frame_.adClosed = true; }
    void clicked(const std::string& path) { frame_.clicks.push_back(path); }
    void pointer(const ReplayPointer& p) { frame_.pointerEvents.push_back(p); }
    void captured(const ReplayCapture& c) { frame_.captures.push_back(c); }
    // The frame's input as it stands after sampling.
    void sampled(const InputState& s);
    // Writes the frame begun last.
    void endFrame();

  private:
    ReplayWriter& writer_;
    ReplayFrame frame_;
    bool open_ = false;
};

// Plays a replay's frames back as the frame's input. The driver steps frame by frame: next() before each
// frame gives its time step, then the frame loop samples.
class ReplayInput : public InputSource {
  public:
    explicit ReplayInput(const Replay& r) : replay_(r) {}
    bool done() const { return next_ >= replay_.frames.size(); }
    // The frame about to run; advances the playhead.
    const ReplayFrame& next() { return replay_.frames[current_ = next_++]; }
    void sample(InputState& s, double time) override;

  private:
    const Replay& replay_;
    size_t next_ = 0, current_ = 0;
    UiPointer pointer_;
};

// A digest of every file under `dir` (paths and bytes, in path order).
uint64_t contentDigest(const std::string& dir);

// Names replay files by the time they were recorded, so they sort oldest first; keeps the newest `keep`.
std::string replayFileName(const std::string& localDateTime, int serial);
void pruneReplays(const std::string& dir, size_t keep);

}  // namespace zv

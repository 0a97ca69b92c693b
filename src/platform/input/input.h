#pragma once
// What the player does this frame: named controls, the device tilt and the pointer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace zv {

enum class Control { Accelerate, Brake, Left, Right, Horn, Fire, Rocket, View, Back, Count };

// "accelerate", "brake", ...; false for an unknown name.
bool controlFromName(const std::string& name, Control& out);
const char* controlName(Control c);

struct InputState {
    static constexpr int kControls = static_cast<int>(Control::Count);
    bool held[kControls] = {};
    bool wasHeld[kControls] = {};
    Vec3 acceleration{0, 0, -1};  // device lying flat, screen up
    Vec2 pointer;  // reference-resolution pixels, y down
    bool pointerHeld = false, pointerWasHeld = false;
    Vec2 pointerDelta;
    float scroll = 0;  // wheel notches this frame, positive away from the player (zoom in)
    bool pointerOverUI = false;  // the pointer is over a button or slider of a canvas that takes input
};

class InputSource;

class Input {
  public:
    static bool getKey(Control c);
    static bool getKeyDown(Control c);
    static bool getKeyUp(Control c);
    static Vec3 acceleration();
    static Vec2 pointer();
    static bool pointerHeld();
    static bool pointerDown();
    static bool pointerUp();
    static float scroll();
    static bool pointerOverUI();
    static InputState& state();
    // Start of a frame: this frame's edges are measured against the last one.
    static void beginFrame();

    // Someone driving in the player's place (the game's autopilot). The engine samples it after the
    // front end's own sources every frame, so what it holds is what the controls see. nullptr: nobody.
    static void setDriver(InputSource* d);
    static InputSource* driver();
    static void sampleDriver(double time);
    // The driver asked for at launch: a driving style the game offers ("careful", "reckless"), empty
    // when the player drives; `quitAtResult`: the process ends once the driven run has its result.
    struct DriverRequest {
        std::string style;
        bool quitAtResult = false;
    };
    static void requestDriver(DriverRequest r);
    static const DriverRequest& driverRequest();
};

// A source of input, sampled at the start of every frame.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void sample(InputState& s, double time) = 0;
};

// Scripted input: one action a line, "<seconds> <action> [argument]", '#' starts a comment.
//   0.0 press accelerate | 4 release brake | 1.5 tilt 0.4 | 2 click Canvas/PauseButton
class ScriptInput : public InputSource {
  public:
    // False with "file:line: message" on bad input.
    bool parse(const std::string& text, const std::string& label, std::string& err);
    void sample(InputState& s, double time) override;
    size_t pending() const { return actions_.size() - next_; }
    // Told of every click the script makes (a recording keeps them).
    std::function<void(const std::string& path)> onClick;

  private:
    struct Action {
        double at;
        enum Kind { Press, Release, Tilt, Click } kind;
        Control control;
        float value;
        std::string target;
    };
    std::vector<Action> actions_;
    size_t next_ = 0;
};

}  // namespace zv

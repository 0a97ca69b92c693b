#pragma once
// What the player made their own: which keys and gamepad inputs hold each control, how the tilt
// responds, and how the screen reads. The game stores it; the input layer and the UI painter apply it.
#include <functional>
#include <string>
#include <string_view>

#include "platform/input/input.h"

namespace zv {

// A gamepad input: a button (SDL's numbering) or one of the two triggers.
struct PadInput {
    enum Kind : uint8_t { None, Button, Trigger } kind = None;
    int code = 0;  // button number, or the trigger's axis number
    bool operator==(const PadInput&) const = default;
};

// Two keys (scancodes, 0 for none) and one gamepad input per control.
struct ControlBinding {
    int keys[2] = {0, 0};
    PadInput pad;
    bool operator==(const ControlBinding&) const = default;
};

enum class BindingSlot { Key1, Key2, Pad };

struct PlayerSettings {
    ControlBinding bindings[InputState::kControls];
    float tiltSensitivity = 1;  // tilt x this, then clamped to -1..1
    float tiltDeadZone = 0.15f;  // of a stick's travel: below it the stick reads as centred
    bool invertTilt = false;
    bool autoAccelerate = false;  // holds the accelerator while one is on screen, except while braking
    float textScale = 1;  // UI text size
    bool highContrast = false;  // UI text on dark backings, button outlines solid
    bool reduceMotion = false;  // no camera roll or shake

    static PlayerSettings defaults();
    static PlayerSettings& current();
};

// Key and pad names as the panel shows them and the store keeps them ("W", "Left Shift", "pad:a",
// "pad:righttrigger"); an empty name is no input.
std::string keyName(int scancode);
bool keyFromName(std::string_view name, int& scancode);
std::string padName(const PadInput& p);
bool padFromName(std::string_view name, PadInput& out);

// A binding as stored: "W, Up, pad:righttrigger"; empty slots are left out, and a name no build knows
// is skipped (the slot stays empty). False only when nothing in the text is a binding at all.
std::string bindingText(const ControlBinding& b);
bool parseBindingText(std::string_view text, ControlBinding& out);

// The first control other than `c` that shares one of `c`'s inputs, or Control::Count.
Control conflictOf(const PlayerSettings& s, Control c);

// Capturing the next key (or gamepad input) the player presses into one slot of a control's binding.
class BindingCapture {
  public:
    static void begin(Control c, BindingSlot slot);
    static void cancel();
    static bool active();
    static Control control();
    static BindingSlot slot();
    // From the input source that saw the press: key slots take keys, the pad slot a pad input.
    // True when it was taken (the press then holds nothing).
    static bool offerKey(int scancode);
    static bool offerPad(const PadInput& p);
    // What the last capture bound, once: the control and slot, and whether one completed since asked.
    static bool takeDone(Control& c, BindingSlot& slot);
    // Writes a captured input into the current settings (the desktop and a replay both land here).
    static void complete(Control c, BindingSlot slot, int code, PadInput pad);
    // Told of each completed capture (a recording keeps them).
    static std::function<void(Control, BindingSlot, int key, PadInput pad)> onComplete;
};

// The game's reader of its stored settings into PlayerSettings::current(); run after the store opens
// and again whenever the player changes a setting.
void setPlayerSettingsLoader(std::function<void()> load);
void loadPlayerSettings();

}  // namespace zv

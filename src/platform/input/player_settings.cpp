/*
 * Holds the current bindings and preferences in one global, turns a binding into text and back
 * through SDL's key and gamepad names, and runs the capture that rebinds one slot. A capture is
 * begun for a control and slot, an input source offers presses until one fits, and the result is
 * written straight into the current settings. The outcome is then kept until it is taken, so the
 * side that asked can poll for it.
 */
#include "platform/input/player_settings.h"

#include <SDL.h>

#include <string>

#include "platform/object/statics.h"

namespace zv {

namespace {
PlayerSettings g_settings = PlayerSettings::defaults();
// The game registers its loader while statics are made: a function-local static is made before use.
std::function<void()>& loader() {
    static std::function<void()> f;
    return f;
}

// The capture in progress and the result of a finished one have separate fields, so beginning or
// cancelling a capture does not lose a result that has not been taken yet.
struct Capture {
    bool active = false;
    Control control = Control::Accelerate;
    BindingSlot slot = BindingSlot::Key1;
    bool done = false;
    Control doneControl = Control::Accelerate;
    BindingSlot doneSlot = BindingSlot::Key1;
};
Capture g_capture;

// The variable exists so that its initializer runs during static initialization. The && makes the
// second registration depend on the first returning true.
[[maybe_unused]] const bool g_resets =
    Statics::addReset("input.playerSettings", [] { g_settings = PlayerSettings::defaults(); }) &&
    Statics::addReset("input.bindingCapture", [] { g_capture = {}; });

constexpr std::string_view kPad = "pad:";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
}  // namespace

PlayerSettings PlayerSettings::defaults() {
    PlayerSettings s;
    // A key of 0 leaves that slot empty, as for the second key of Horn.
    auto set = [&](Control c, int k1, int k2, PadInput pad) {
        s.bindings[static_cast<int>(c)] = {{k1, k2}, pad};
    };
    set(Control::Accelerate, SDL_SCANCODE_W, SDL_SCANCODE_UP,
        {PadInput::Trigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT});
    set(Control::Brake, SDL_SCANCODE_S, SDL_SCANCODE_DOWN,
        {PadInput::Trigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT});
    set(Control::Left, SDL_SCANCODE_A, SDL_SCANCODE_LEFT,
        {PadInput::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT});
    set(Control::Right, SDL_SCANCODE_D, SDL_SCANCODE_RIGHT,
        {PadInput::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT});
    set(Control::Horn, SDL_SCANCODE_H, 0, {PadInput::Button, SDL_CONTROLLER_BUTTON_Y});
    set(Control::Fire, SDL_SCANCODE_SPACE, 0, {PadInput::Button, SDL_CONTROLLER_BUTTON_A});
    set(Control::Rocket, SDL_SCANCODE_R, 0, {PadInput::Button, SDL_CONTROLLER_BUTTON_B});
    set(Control::View, SDL_SCANCODE_C, 0, {PadInput::Button, SDL_CONTROLLER_BUTTON_X});
    set(Control::Back, SDL_SCANCODE_ESCAPE, 0, {PadInput::Button, SDL_CONTROLLER_BUTTON_BACK});
    return s;
}

PlayerSettings& PlayerSettings::current() {
    return g_settings;
}

std::string keyName(int scancode) {
    // Scancode 0 and anything outside SDL's table give an empty name, which bindingText leaves
    // out.
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return "";
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

bool keyFromName(std::string_view name, int& scancode) {
    // SDL needs a terminated string and a view may not have one, hence the copy below. `scancode`
    // is written on success alone.
    if (name.empty() || name.size() > 64) return false;
    SDL_Scancode s = SDL_GetScancodeFromName(std::string(name).c_str());
    if (s == SDL_SCANCODE_UNKNOWN) return false;
    scancode = s;
    return true;
}

std::string padName(const PadInput& p) {
    const char* n = nullptr;
    if (p.kind == PadInput::Button && p.code >= 0 && p.code < SDL_CONTROLLER_BUTTON_MAX)
        n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(p.code));
    if (p.kind == PadInput::Trigger &&
        (p.code == SDL_CONTROLLER_AXIS_TRIGGERLEFT || p.code == SDL_CONTROLLER_AXIS_TRIGGERRIGHT))
        n = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(p.code));
    return n ? std::string(kPad) + n : "";
}

bool padFromName(std::string_view name, PadInput& out) {
    if (name.substr(0, kPad.size()) != kPad || name.size() > 64) return false;
    std::string rest(name.substr(kPad.size()));
    // Buttons are tried before axes: "pad:a" matches a button, while "pad:righttrigger" matches
    // none and goes on to the axis lookup. A stick axis such as "pad:leftx" is refused.
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(rest.c_str());
    if (b != SDL_CONTROLLER_BUTTON_INVALID) {
        out = {PadInput::Button, b};
        return true;
    }
    SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(rest.c_str());
    if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        out = {PadInput::Trigger, a};
        return true;
    }
    return false;
}

std::string bindingText(const ControlBinding& b) {
    std::string out;
    auto add = [&](const std::string& n) {
        if (n.empty()) return;
        if (!out.empty()) out += ", ";
        out += n;
    };
    add(keyName(b.keys[0]));
    add(keyName(b.keys[1]));
    add(padName(b.pad));
    return out;
}

// Works on a local binding and copies it out at the end, so `out` keeps its old value when nothing
// was recognised. "W, pad:a" gives keys {W, 0} and the A button. Keys fill the slots from left to
// right and a third one is dropped, while a later pad input replaces an earlier one.
bool parseBindingText(std::string_view text, ControlBinding& out) {
    ControlBinding b;
    int keys = 0;
    bool any = false;
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        int code;
        PadInput pad;
        if (padFromName(item, pad)) {
            b.pad = pad;
            any = true;
        } else if (keys < 2 && keyFromName(item, code)) {
            b.keys[keys++] = code;
            any = true;
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (any) out = b;
    return any;
}

// Scans in enum order, so with several clashes the lowest-numbered control is reported. Either key
// may match either key of the other control; empty key slots and an unset pad input do not clash.
Control conflictOf(const PlayerSettings& s, Control c) {
    const ControlBinding& mine = s.bindings[static_cast<int>(c)];
    for (int o = 0; o < InputState::kControls; ++o) {
        if (o == static_cast<int>(c)) continue;
        const ControlBinding& other = s.bindings[o];
        for (int k : mine.keys)
            if (k && (k == other.keys[0] || k == other.keys[1])) return static_cast<Control>(o);
        if (mine.pad.kind != PadInput::None && mine.pad == other.pad) return static_cast<Control>(o);
    }
    return Control::Count;
}

std::function<void(Control, BindingSlot, int, PadInput)> BindingCapture::onComplete;

void BindingCapture::begin(Control c, BindingSlot slot) {
    g_capture.active = true;
    g_capture.control = c;
    g_capture.slot = slot;
}
void BindingCapture::cancel() {
    g_capture.active = false;
}
bool BindingCapture::active() {
    return g_capture.active;
}
Control BindingCapture::control() {
    return g_capture.control;
}
BindingSlot BindingCapture::slot() {
    return g_capture.slot;
}

// A capture waiting for a pad input refuses keys and stays active.
bool BindingCapture::offerKey(int scancode) {
    if (!g_capture.active || g_capture.slot == BindingSlot::Pad) return false;
    complete(g_capture.control, g_capture.slot, scancode, {});
    return true;
}

bool BindingCapture::offerPad(const PadInput& p) {
    if (!g_capture.active || g_capture.slot != BindingSlot::Pad) return false;
    complete(g_capture.control, g_capture.slot, 0, p);
    return true;
}

// Does not require an active capture: a replay calls it directly with the recorded values. The
// callback runs last, once the settings and the finished result are in place, so it sees the new
// binding and may begin another capture.
void BindingCapture::complete(Control c, BindingSlot slot, int code, PadInput pad) {
    ControlBinding& b = g_settings.bindings[static_cast<int>(c)];
    if (slot == BindingSlot::Pad)
        b.pad = pad;
    else
        b.keys[slot == BindingSlot::Key1 ? 0 : 1] = code;
    g_capture.active = false;
    g_capture.done = true;
    g_capture.doneControl = c;
    g_capture.doneSlot = slot;
    if (onComplete) onComplete(c, slot, code, pad);
}

// Taking the result clears it, so a second call returns false and leaves the outputs untouched
// until another capture completes. Two completions between calls leave just the later one.
bool BindingCapture::takeDone(Control& c, BindingSlot& slot) {
    if (!g_capture.done) return false;
    g_capture.done = false;
    c = g_capture.doneControl;
    slot = g_capture.doneSlot;
    return true;
}

void setPlayerSettingsLoader(std::function<void()> load) {
    loader() = std::move(load);
}

// With no loader registered the settings stay as they are.
void loadPlayerSettings() {
    if (loader()) loader()();
}

}  // namespace zv

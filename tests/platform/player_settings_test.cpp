// The player's own controls: bindings by name, the next press captured into a slot, and the desktop's
// input following them (rebound keys, tilt response, auto-accelerate, on-screen arrows).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "common/event_pump_fixture.h"
#include "platform/desktop/desktop.h"
#include "platform/input/player_settings.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {
// Control values double as indexes into the bindings array, and this cast keeps the subscripts
// below short.
int at(Control c) {
    return static_cast<int>(c);
}
}  // namespace

// Each row is parsed and then written back. Writing puts keys before the pad input whatever order
// they came in, so "pad:lefttrigger, Space" returns as "Space, pad:lefttrigger". Spaces around a
// name and the case of its letters don't matter, and an unknown name is dropped without spoiling
// the rest.
TEST(BindingText, ReadsWhatItWritesAndSkipsWhatNoBuildKnows) {
    const struct {
        const char* text;
        bool any;
        const char* back;  // as written again
    } rows[] = {
        {"W, Up, pad:righttrigger", true, "W, Up, pad:righttrigger"},
        {"Left Shift, Keypad 8, pad:dpleft", true, "Left Shift, Keypad 8, pad:dpleft"},
        {"  k ,pad:a ", true, "K, pad:a"},
        {"pad:lefttrigger, Space", true, "Space, pad:lefttrigger"},
        {"Bogus, W", true, "W"},
        {"A, B, C", true, "A, B"},  // two keys a control
        {"pad:leftx", false, ""},  // a stick is no button
        {"pad:nothing", false, ""},
        {"", false, ""},
        {",,,", false, ""},
    };
    for (const auto& r : rows) {
        ControlBinding b;
        // A sentinel: when no name in the text is recognised, the parse must return false and
        // leave the caller's binding as it was, so Q has to still be there.
        b.keys[0] = SDL_SCANCODE_Q;  // untouched when nothing parses
        EXPECT_EQ(parseBindingText(r.text, b), r.any) << r.text;
        if (r.any)
            EXPECT_EQ(bindingText(b), r.back) << r.text;
        else
            EXPECT_EQ(b.keys[0], SDL_SCANCODE_Q) << r.text;
    }
}

// Every default must come back equal after a trip through text, so a default that the writer can't
// name or the parser can't read fails here, with its control named.
TEST(BindingText, EveryDefaultBindingSurvivesTheStore) {
    const PlayerSettings d = PlayerSettings::defaults();
    for (int c = 0; c < InputState::kControls; ++c) {
        ControlBinding b;
        ASSERT_TRUE(parseBindingText(bindingText(d.bindings[c]), b)) << controlName(static_cast<Control>(c));
        EXPECT_EQ(b, d.bindings[c]) << controlName(static_cast<Control>(c));
        // Control::Count stands for "no conflict"; it is one of no real controls.
        EXPECT_EQ(conflictOf(d, static_cast<Control>(c)), Control::Count) << "the defaults share nothing";
    }
}

TEST(BindingText, AnInputOnTwoControlsIsAConflictOfBoth) {
    PlayerSettings s = PlayerSettings::defaults();
    // W is already the accelerator's first key, and here it goes into Fire's second slot, so a
    // conflict is found across slots and not just between equal ones. Each of the two controls
    // reports the other, while Brake stays clear.
    s.bindings[at(Control::Fire)].keys[1] = SDL_SCANCODE_W;
    EXPECT_EQ(conflictOf(s, Control::Accelerate), Control::Fire);
    EXPECT_EQ(conflictOf(s, Control::Fire), Control::Accelerate);
    EXPECT_EQ(conflictOf(s, Control::Brake), Control::Count);
    // Starting again from the defaults removes the W clash, so the next check sees a shared pad
    // input alone.
    s = PlayerSettings::defaults();
    s.bindings[at(Control::Horn)].pad = s.bindings[at(Control::Back)].pad;
    EXPECT_EQ(conflictOf(s, Control::Back), Control::Horn);
}

// The desktop's event pump, sampled as the game's frame samples it (no window: SDL's events only).
class PlayerInput : public test::EventPumpFixture {
  protected:
    // Queues a key event in SDL without touching the input state; it is seen only once a later
    // frame() pumps it. SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped
    // it and a negative value on error.
    void key(int scancode, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void axis(int a, float v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(a);
        // Scales -1..1 to SDL's signed 16-bit range and cuts off the fraction: 0.5 becomes 16383,
        // which reads back as about 0.49998.
        e.caxis.value = static_cast<Sint16>(v * 32767);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // A driving canvas: the accelerator, the brake and the two steering arrows, each a named control.
    void buildPedals() {
        // The positions matter to the tests: the pointer presses at 1020,630 and 90,470 land on
        // the centres of Brake and Left. Move a button here and those presses must move with it.
        build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Gas", "position": [1180, 600, 0], "scale": [140, 200, 1],
             "components": [{"type": "Button", "control": "accelerate"}]},
            {"name": "Brake", "position": [1020, 630, 0], "scale": [140, 140, 1],
             "components": [{"type": "Button", "control": "brake"}]},
            {"name": "Left", "position": [90, 470, 0], "scale": [115, 100, 1],
             "components": [{"type": "Button", "control": "left"}]}]}]})");
    }
};

TEST_F(PlayerInput, ARecapturedKeyHoldsItsControlAndTheOldOneNoLonger) {
    frame();
    BindingCapture::begin(Control::Accelerate, BindingSlot::Key1);
    key(SDL_SCANCODE_K, true);
    frame();
    EXPECT_FALSE(Input::getKey(Control::Accelerate)) << "the press that binds holds nothing";
    EXPECT_FALSE(BindingCapture::active());
    Control c;
    BindingSlot slot;
    ASSERT_TRUE(BindingCapture::takeDone(c, slot));
    EXPECT_EQ(c, Control::Accelerate);
    EXPECT_EQ(slot, BindingSlot::Key1);
    EXPECT_FALSE(BindingCapture::takeDone(c, slot)) << "told once";
    // K is let go first so that the loop's press of K is a fresh one, not the tail of the press
    // that was captured.
    key(SDL_SCANCODE_K, false);
    frame();
    // K took the first slot and so pushed W out, while Up, in the second slot, still works. Each
    // key is released and checked before the next, so no hold carries over.
    for (const auto& [code, holds] : {std::pair{SDL_SCANCODE_K, true}, std::pair{SDL_SCANCODE_W, false},
                                      std::pair{SDL_SCANCODE_UP, true}}) {
        key(code, true);
        frame();
        EXPECT_EQ(Input::getKey(Control::Accelerate), holds) << SDL_GetScancodeName(code);
        key(code, false);
        frame();
        EXPECT_FALSE(Input::getKey(Control::Accelerate)) << SDL_GetScancodeName(code);
    }
}

TEST_F(PlayerInput, APadSlotTakesATriggerAndKeysPassItBy) {
    frame();
    BindingCapture::begin(Control::Fire, BindingSlot::Pad);
    key(SDL_SCANCODE_J, true);  // a key is no pad input: it goes on as a key
    frame();
    EXPECT_TRUE(BindingCapture::active());
    // A trigger reports its pull as a run of axis values; the three arrive within one frame and
    // must end the capture.
    for (float v : {0.1f, 0.6f, 1.0f})
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, v);
    frame();
    EXPECT_FALSE(BindingCapture::active());
    EXPECT_EQ(padName(PlayerSettings::current().bindings[at(Control::Fire)].pad), "pad:lefttrigger");
    // The trigger goes back to rest before it is pulled again, because the pull that binds doesn't
    // count as holding the control.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    frame();
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    frame();
    EXPECT_TRUE(Input::getKey(Control::Fire));
    EXPECT_TRUE(Input::getKey(Control::Brake)) << "a shared input holds both its controls";
}

// The stick's tilt through the player's sensitivity, dead zone and inversion, as the game reads it.
TEST_F(PlayerInput, TheStickTiltsAsThePlayerSetItUp) {
    const struct {
        float stick, sensitivity, deadZone;
        bool invert;
        float tilt;
    } rows[] = {
        {0.5f, 1, 0.15f, false, 0.5f}, {0.1f, 1, 0.15f, false, 0},        {0.1f, 1, 0.05f, false, 0.1f},
        {0.5f, 2, 0.15f, false, 1},    {0.5f, 0.5f, 0.15f, false, 0.25f}, {0.5f, 1, 0.15f, true, -0.5f},
        {-0.8f, 1.5f, 0.15f, true, 1},
    };
    for (const auto& r : rows) {
        PlayerSettings& s = PlayerSettings::current();
        s.tiltSensitivity = r.sensitivity;
        s.tiltDeadZone = r.deadZone;
        s.invertTilt = r.invert;
        // Clears the last tilt, so a row can't pass on a value left by the one before.
        Input::state().acceleration.x = 0;
        axis(SDL_CONTROLLER_AXIS_LEFTX, r.stick);
        frame();
        // The tolerance covers the rounding of the stick to 16 bits.
        EXPECT_NEAR(Input::acceleration().x, r.tilt, 1e-4f)
            << "stick " << r.stick << " x" << r.sensitivity << " dead " << r.deadZone
            << (r.invert ? " inverted" : "");
        axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        frame();
    }
}

// Auto-accelerate holds the accelerator while one is on screen (so the pedal sees its press when the
// driving canvas comes up), and lets go while the player brakes by key or by the on-screen pedal.
TEST_F(PlayerInput, AutoAccelerateHoldsTheAcceleratorExceptWhileBraking) {
    PlayerSettings::current().autoAccelerate = true;
    buildPedals();
    Object* gas = findByPath("Canvas/Gas");
    gas->setActive(false);
    frame(2);
    EXPECT_FALSE(Input::getKey(Control::Accelerate)) << "no accelerator on screen";
    gas->setActive(true);
    frame();
    // The hold begins as a real press, with its down edge, in the first frame that has the pedal
    // on screen.
    EXPECT_TRUE(Input::getKeyDown(Control::Accelerate));
    // The button takes up the control's press a frame later, hence one more frame before asking
    // whether it is held.
    frame();
    EXPECT_TRUE(gas->getComponent<Button>()->held()) << "the pedal went down";
    key(SDL_SCANCODE_S, true);
    frame();
    EXPECT_FALSE(Input::getKey(Control::Accelerate)) << "braking by key";
    key(SDL_SCANCODE_S, false);
    frame();
    // Letting go of the brake gives a new press, not a silent return to the old hold.
    EXPECT_TRUE(Input::getKeyDown(Control::Accelerate));
    desktop.queuePointer(0, {1020, 630}, Desktop::PointerKind::Down);
    // Two frames, since the pointer must first press the pedal before the brake it holds can
    // release the accelerator.
    frame(2);
    EXPECT_FALSE(Input::getKey(Control::Accelerate)) << "braking on the screen's pedal";
    desktop.queuePointer(0, {1020, 630}, Desktop::PointerKind::Up);
    frame(2);
    EXPECT_TRUE(Input::getKey(Control::Accelerate));
    PlayerSettings::current().autoAccelerate = false;
    frame();
    EXPECT_FALSE(Input::getKey(Control::Accelerate));
}

TEST_F(PlayerInput, AHeldArrowOnTheScreenSteersAsItsKeyDoes) {
    buildPedals();
    frame();
    desktop.queuePointer(0, {90, 470}, Desktop::PointerKind::Down);
    frame(30);  // longer than the tilt takes to reach full
    EXPECT_FLOAT_EQ(Input::acceleration().x, -1);
    desktop.queuePointer(0, {90, 470}, Desktop::PointerKind::Up);
    // The tilt also needs time to come back to zero after the arrow is released.
    frame(30);
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0);
}

// What a recording keeps of the pointer: every event the UI gets, in order, with the window's size,
// and the cancel of every press when the window loses focus.
TEST_F(PlayerInput, TheWindowTellsARecordingOfEveryPointerEvent) {
    std::vector<std::string> seen;
    // Each call is flattened to a line of text, "kind id x,y in WxH", so that order and content
    // can be compared in one go.
    desktop.onPointer = [&](int kind, int id, Vec2 pos, Vec2 window) {
        seen.push_back(std::to_string(kind) + " " + std::to_string(id) + " " + std::to_string(int(pos.x)) +
                       "," + std::to_string(int(pos.y)) + " in " + std::to_string(int(window.x)) + "x" +
                       std::to_string(int(window.y)));
    };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // The motion carries the left button as held, which makes it a drag.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    frame();
    mouse(SDL_MOUSEBUTTONDOWN, 300, 200);
    // Press and move are queued in the same frame, and both must be reported, in that order.
    mouse(SDL_MOUSEMOTION, 310, 205);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 320, 210);
    frame();
    // The button is already up by now, yet losing focus still reports a cancel.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    frame();
    // The kinds are 0 for down, 1 for up, 2 for a move and 3 for the cancel, which comes with
    // position 0,0.
    const std::vector<std::string> want = {"0 0 300,200 in 1280x720", "2 0 310,205 in 1280x720",
                                           "1 0 320,210 in 1280x720", "3 0 0,0 in 1280x720"};
    EXPECT_EQ(seen, want);
}

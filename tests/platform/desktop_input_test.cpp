// The desktop's keys, gamepad and pointer from real SDL events, pushed through the window's own event
// pump and sampled as the game's frame samples them. No window: the pump needs only SDL's event system.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "common/event_pump_fixture.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/playerControler.h"
#include "platform/desktop/desktop.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

// One thing a player presses, and what it holds.
struct Gesture {
    // Also the suffix of the parameterised test's name, so it must be unique and made of letters
    // and digits only.
    const char* name;
    enum Kind { Key, PadButton, Trigger, Mouse, Finger } kind;
    int code;  // scancode, controller button or controller axis
    Control control;  // unused by the pointer kinds
};

// No controller is opened: the events name one that does not exist.
constexpr SDL_JoystickID kPad = 7;

// The rest of the event stays zero, so a key press counts as a first press and not as an
// auto-repeat. The key symbol is derived from the scancode so that both agree, as they do in an
// event from a keyboard.
SDL_Event keyEvent(int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    return e;
}

// Scales a travel of 0 to 1 to SDL's signed 16-bit axis range: 0.25 becomes 8191, the fraction
// being cut off.
SDL_Event axisEvent(int axis, float travel) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(travel * 32767);
    return e;
}

class DesktopPump : public test::EventPumpFixture {
  protected:
    // SDL copies the event into its queue, so a local is enough. It returns 1 only when the event
    // was queued; 0 means an event filter dropped it, which fails here as well.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Queues the events of one press or one release and runs no frame, so the caller decides which
    // events share a sample.
    void push(const Gesture& g, bool down) {
        SDL_Event e{};
        switch (g.kind) {
            case Gesture::Key:
                push(keyEvent(g.code, down));
                return;
            case Gesture::PadButton:
                e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
                e.cbutton.which = kPad;
                e.cbutton.button = static_cast<Uint8>(g.code);
                e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
                push(e);
                return;
            // The whole travel is queued at once, so the next frame's pump goes through every step
            // before the game samples the result.
            case Gesture::Trigger:
                // A trigger passes the middle both ways: one edge each, not one per step. (A release
                // seen after focus loss starts below the press point: above it, it would be a press.)
                for (float t : down ? std::vector<float>{0.1f, 0.25f, 0.6f, 1.0f}
                                    : std::vector<float>{0.25f, 0.1f, 0.0f})
                    push(axisEvent(g.code, t));
                return;
            case Gesture::Mouse:
                e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = 300;
                e.button.y = 200;
                push(e);
                return;
            case Gesture::Finger:
                e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
                e.tfinger.touchId = 1;
                e.tfinger.fingerId = 3;
                // Finger positions are fractions of the window from 0 to 1, while the mouse
                // position above is in pixels.
                e.tfinger.x = 0.4f;
                e.tfinger.y = 0.6f;
                push(e);
                return;
        }
    }
    void loseFocus() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        push(e);
    }
    // "held", "free", with " down" or " up" for this frame's edge.
    static std::string edges(const Gesture& g) {
        // The pointer has its own queries and no Control. Putting all three answers in one string
        // makes a stray edge fail a test just as a missing one does: "held down up" equals none of
        // the expected strings.
        bool pointer = g.kind == Gesture::Mouse || g.kind == Gesture::Finger;
        bool held = pointer ? Input::pointerHeld() : Input::getKey(g.control);
        bool down = pointer ? Input::pointerDown() : Input::getKeyDown(g.control);
        bool up = pointer ? Input::pointerUp() : Input::getKeyUp(g.control);
        return std::string(held ? "held" : "free") + (down ? " down" : "") + (up ? " up" : "");
    }
};

// Each row runs through every DesktopGesture test, and the full-screen ad test picks the pointer
// rows out of it. Controls with more than one source, such as Accelerate with W, the up arrow and
// the right trigger, have a row for each. Pointer rows put Control::Count where no control
// applies.
const Gesture kGestures[] = {
    {"W", Gesture::Key, SDL_SCANCODE_W, Control::Accelerate},
    {"UpArrow", Gesture::Key, SDL_SCANCODE_UP, Control::Accelerate},
    {"S", Gesture::Key, SDL_SCANCODE_S, Control::Brake},
    {"D", Gesture::Key, SDL_SCANCODE_D, Control::Right},
    {"Space", Gesture::Key, SDL_SCANCODE_SPACE, Control::Fire},
    {"Escape", Gesture::Key, SDL_SCANCODE_ESCAPE, Control::Back},
    {"RightTrigger", Gesture::Trigger, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Control::Accelerate},
    {"LeftTrigger", Gesture::Trigger, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Control::Brake},
    {"PadA", Gesture::PadButton, SDL_CONTROLLER_BUTTON_A, Control::Fire},
    {"PadBack", Gesture::PadButton, SDL_CONTROLLER_BUTTON_BACK, Control::Back},
    {"Mouse", Gesture::Mouse, 0, Control::Count},
    {"Finger", Gesture::Finger, 0, Control::Count},
};

class DesktopGesture : public DesktopPump, public ::testing::WithParamInterface<Gesture> {};

// Checks that each edge lasts a single frame: "down" must be gone on the first held frame, and
// "up" must be gone once the gesture has been free for a while. The second press shows that the
// release left nothing behind to block it.
TEST_P(DesktopGesture, PressHoldReleaseAndPressAgain) {
    const Gesture& g = GetParam();
    frame();
    EXPECT_EQ(edges(g), "free");
    push(g, true);
    frame();
    EXPECT_EQ(edges(g), "held down");
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_EQ(edges(g), "held") << "held frame " << i;
    }
    push(g, false);
    frame();
    EXPECT_EQ(edges(g), "free up");
    frame(3);
    EXPECT_EQ(edges(g), "free");
    push(g, true);
    frame();
    EXPECT_EQ(edges(g), "held down") << "a second press";
    push(g, false);
    frame();
    EXPECT_EQ(edges(g), "free up");
}

// Both events land before one sample: the press is delivered on that frame, the release on the next.
TEST_P(DesktopGesture, APressAndReleaseWithinOneFrameIsATap) {
    const Gesture& g = GetParam();
    frame();
    // By the time the frame samples, the input is already up again. Reading only the final state
    // would miss the tap, so the release has to wait for the following frame.
    push(g, true);
    push(g, false);
    frame();
    EXPECT_EQ(edges(g), "held down");
    frame();
    EXPECT_EQ(edges(g), "free up");
    frame();
    EXPECT_EQ(edges(g), "free");
}

TEST_P(DesktopGesture, LosingFocusLetsGo) {
    const Gesture& g = GetParam();
    frame();
    push(g, true);
    // Three frames let the down edge pass, so the later "free up" can come only from the focus
    // loss.
    frame(3);
    ASSERT_EQ(edges(g), "held");
    // The loss acts as the release: it gives one up edge, and the late release below must not give
    // a second.
    loseFocus();
    frame();
    EXPECT_EQ(edges(g), "free up");
    frame();
    EXPECT_EQ(edges(g), "free");
    // The release happened in another window; a late one changes nothing, the next press counts.
    push(g, false);
    frame();
    EXPECT_EQ(edges(g), "free");
    push(g, true);
    frame();
    EXPECT_EQ(edges(g), "held down");
}

INSTANTIATE_TEST_SUITE_P(Controls, DesktopGesture, ::testing::ValuesIn(kGestures),
                         [](const auto& info) { return std::string(info.param.name); });

// A press needs travel up to kTriggerPress, but letting go needs a fall below the lower
// kTriggerRelease. Values between the two keep the current state, so a finger trembling near the
// press point does not fire again and again.
TEST_F(DesktopPump, ATriggerRestingNearItsPressPointPressesOnce) {
    frame();
    int downs = 0;
    float above = DesktopInput::kTriggerPress + 0.05f;
    float between = (DesktopInput::kTriggerPress + DesktopInput::kTriggerRelease) / 2;
    for (int i = 0; i < 10; ++i) {
        // Even frames go above the press point and odd ones fall between the two. With a single
        // threshold this would count 5 presses in 10 frames instead of 1.
        push(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, i % 2 ? between : above));
        frame();
        downs += Input::getKeyDown(Control::Accelerate);
        EXPECT_TRUE(Input::getKey(Control::Accelerate)) << "frame " << i;
    }
    EXPECT_EQ(downs, 1);
    // Only travel below the release point ends the hold.
    push(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, DesktopInput::kTriggerRelease - 0.05f));
    frame();
    EXPECT_TRUE(Input::getKeyUp(Control::Accelerate));
}

TEST_F(DesktopPump, APressMadeBeforeAFullScreenAdIsReleasedUnderIt) {
    for (const Gesture& g : kGestures) {
        if (g.kind != Gesture::Mouse && g.kind != Gesture::Finger) continue;
        SCOPED_TRACE(g.name);
        // Clears the ad left up by the previous gesture, which would take this round's press.
        desktop.setAdOverlay({});
        frame();
        push(g, true);
        frame();
        ASSERT_EQ(edges(g), "held down");
        // The ad appears between press and release. The release must still get through, or the
        // pointer would stay held for as long as the ad is shown and after it.
        desktop.setAdOverlay({AdOverlay::Interstitial, 5, false, false});
        push(g, false);
        frame();
        EXPECT_EQ(edges(g), "free up");
        push(g, true);  // the ad takes a press
        frame();
        EXPECT_EQ(edges(g), "free");
    }
}

// The tilt keys ease the "device" over the tilt time, and ease it back once let go.
TEST_F(DesktopPump, TiltKeysEaseInAndBackOut) {
    const struct {
        SDL_Scancode key;
        float sign;
    } keys[] = {{SDL_SCANCODE_D, 1}, {SDL_SCANCODE_RIGHT, 1}, {SDL_SCANCODE_A, -1}, {SDL_SCANCODE_LEFT, -1}};
    // The cast cuts off a part frame, so a wait can fall slightly short of half the tilt time. The
    // 0.06 tolerance covers that at the half-way checks, and the 3 extra frames cover it at the
    // ends.
    const int half = static_cast<int>(DesktopInput::kTiltTime * 60 / 2);  // frames at 60 a second
    for (const auto& k : keys) {
        SCOPED_TRACE(SDL_GetScancodeName(k.key));
        frame();
        // Each key must start from level, so the one before it has to have eased all the way back.
        ASSERT_EQ(Input::acceleration().x, 0);
        push(keyEvent(k.key, true));
        frame(half);
        EXPECT_NEAR(Input::acceleration().x, k.sign * 0.5f, 0.06f) << "half way after half the time";
        frame(half + 3);
        // The extra frames also show that the tilt stops at full travel and does not run past it.
        EXPECT_FLOAT_EQ(Input::acceleration().x, k.sign);
        push(keyEvent(k.key, false));
        frame(half);
        EXPECT_NEAR(Input::acceleration().x, k.sign * 0.5f, 0.06f) << "eases back, no jump";
        frame(half + 3);
        EXPECT_EQ(Input::acceleration().x, 0);
    }
}

// The same events, driving the highway scene's own pedal and pause buttons.
class DesktopPumpStage : public DesktopPump {
  protected:
    void SetUp() override {
        DesktopPump::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the scene is loaded.
        if (IsSkipped() || HasFatalFailure()) return;
        // Stored before the scene loads, so the choice is in place when its components start.
        store->setInt("selectedMode", 0);
        store->setInt("selectedLevel", 1);
        loadGameScene("Stage_1");
        // A static flag: a value left by an earlier test in the same process would otherwise carry
        // over.
        UI_Controller::GamePaused = false;
        // The driving controls show once the run starts.
        for (int i = 0; i < 600 && !controlsShown(); ++i)
            frame();
        ASSERT_TRUE(controlsShown());
    }
    // Asks for the whole hierarchy, because the button can be active itself while a parent such as
    // Controls is switched off.
    bool controlsShown() {
        Object* b = findByPath("Canvas/Controls/PauseButton");
        return b && b->activeInHierarchy();
    }
    // The press and the release get a frame each, so the key is up again when this returns.
    void tap(SDL_Scancode key) {
        push(keyEvent(key, true));
        frame();
        push(keyEvent(key, false));
        frame();
    }
};

TEST_F(DesktopPumpStage, EscapePausesAgainAfterAResume) {
    // The second round is the point: Escape must work again after the game was paused and resumed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(UI_Controller::GamePaused);
        tap(SDL_SCANCODE_ESCAPE);
        EXPECT_TRUE(UI_Controller::GamePaused);
        Object* resume = findByPath("Canvas/PausePanel/Resume");
        ASSERT_NE(resume, nullptr);
        // Presses the button component directly, so this test does not depend on pointer hits or
        // the layout.
        resume->getComponent<Button>()->press();
        frame();
    }
}

TEST_F(DesktopPumpStage, ReleasingWStopsTheAcceleration) {
    Object* player = findByPath("player");
    ASSERT_NE(player, nullptr);
    playerControler* pc = player->getComponent<playerControler>();
    ASSERT_NE(pc, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        push(keyEvent(SDL_SCANCODE_W, true));
        frame();
        // Read after a frame with W already down, so the comparison covers only frames in which
        // the key was held.
        float before = pc->speed;
        frame(20);
        EXPECT_TRUE(pc->accaratorDn);
        EXPECT_GT(pc->speed, before + 1) << "held W accelerates";
        push(keyEvent(SDL_SCANCODE_W, false));
        frame();
        EXPECT_FALSE(pc->accaratorDn);
        // Read after the frame that took the release, so the next 20 frames are all coasting.
        float released = pc->speed;
        frame(20);
        EXPECT_LT(pc->speed, released) << "the car coasts once W is let go";
    }
}

}  // namespace

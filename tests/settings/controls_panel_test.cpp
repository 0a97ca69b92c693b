// The settings' Keys, Driving and Access pages in the real stage with the SQLite store: what the
// player changes is applied at once, shown, stored, and there again after a restart.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "platform/input/player_settings.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "settings/PlayerPrefs.h"

using namespace zv;

namespace {
// The bindings are an array indexed by control, and a scoped enum does not convert to an index by
// itself.
int at(Control c) {
    return static_cast<int>(c);
}
}  // namespace

class ControlsPages : public test::GameRun {
  protected:
    // Works on the component directly, with no screen position involved, and runs no frame; a
    // caller that needs one adds it. The path must lead to an object that has a Button, as only
    // the object itself is checked.
    void press(const std::string& path) {
        Object* o = findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->getComponent<Button>()->press();
    }
    // A wrong path gives a text naming it, so the failed comparison says what was missing instead
    // of crashing.
    std::string text(const std::string& path) {
        Object* o = findByPath(path);
        return o ? o->getComponent<Text>()->text : "(missing " + path + ")";
    }
    // Pauses the stage and opens a page of the settings.
    void openPage(const char* tab) {
        // The 4 s let the stage reach the point where the driving canvas, and with it the pause
        // button, is up.
        frames(240);
        press("Canvas/Controls/PauseButton");
        press("Canvas/PausePanel/Settings");
        frames(30);
        press(std::string("Canvas/SettingsPanel/") + tab);
        frames(1);
    }
    // The old run is closed before the shared state is wiped, and the new one starts without any
    // preferences handed in. References to the settings should be taken after this call.
    void relaunch() {
        app.reset();
        Statics::resetAll();  // the engine's settings too: only the file remembers
        start({});
        frames(2);
    }
    const std::string keys = "Canvas/SettingsPanel/KeysPage/";
};

TEST_F(ControlsPages, AReboundKeyIsShownStoredAndKeptAcrossARestart) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    openPage("KeysTab");
    EXPECT_EQ(text(keys + "Accelerate/Key1"), "W");
    EXPECT_EQ(text(keys + "Accelerate/Pad"), "pad:righttrigger");
    // The first press makes the slot wait and changes its label; the binding itself changes when a
    // key is offered.
    press(keys + "Accelerate/Key1");
    frames(1);
    EXPECT_EQ(text(keys + "Accelerate/Key1"), "press a key");
    ASSERT_TRUE(BindingCapture::offerKey(SDL_SCANCODE_K));
    frames(1);
    EXPECT_EQ(text(keys + "Accelerate/Key1"), "K");
    // The control is stored as one text with all its inputs. Replacing the first key leaves the
    // second key and the pad input in place.
    EXPECT_EQ(app->store().getString(Key::keysAccelerate.name), "K, Up, pad:righttrigger");
    EXPECT_EQ(text(keys + "Conflict"), "");

    relaunch();
    EXPECT_EQ(PlayerSettings::current().bindings[at(Control::Accelerate)].keys[0], SDL_SCANCODE_K);
    // The other controls must come back as they were, so Brake is compared with its default.
    EXPECT_EQ(PlayerSettings::current().bindings[at(Control::Brake)],
              PlayerSettings::defaults().bindings[at(Control::Brake)]);
}

TEST_F(ControlsPages, AKeyOnTwoControlsIsShownAsAClashAndDefaultsUndoIt) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    openPage("KeysTab");
    press(keys + "Fire/Key2");
    // W is already the first key of Accelerate by default. The clash is accepted and reported, not
    // refused.
    ASSERT_TRUE(BindingCapture::offerKey(SDL_SCANCODE_W));
    frames(1);
    EXPECT_EQ(text(keys + "Conflict"), "W holds both accelerate and fire");
    Color red = findByPath(keys + "Fire/Key2")->getComponent<Text>()->color;
    EXPECT_GT(red.r, red.g) << "the clash is red on both controls";
    // Equal green parts show that both labels carry the same tint; an untouched label is white,
    // with green at 1.
    EXPECT_EQ(findByPath(keys + "Accelerate/Key1")->getComponent<Text>()->color.g, red.g);
    EXPECT_EQ(findByPath(keys + "Brake/Key1")->getComponent<Text>()->color.g, 1.0f)
        << "the others stay white";
    press(keys + "Defaults");
    frames(1);
    EXPECT_EQ(text(keys + "Conflict"), "");
    // A dash marks an empty slot, as Fire has no second key by default.
    EXPECT_EQ(text(keys + "Fire/Key2"), "-");
    EXPECT_EQ(app->store().getString(Key::keysFire.name), "Space, pad:a");
}

// Leaving the page while a slot waits gives the next key back to the game, and the slot its input.
TEST_F(ControlsPages, LeavingWhileASlotWaitsStopsWaiting) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    openPage("KeysTab");
    press(keys + "Horn/Key1");
    ASSERT_TRUE(BindingCapture::active());
    press(keys + "Horn/Key1");
    EXPECT_FALSE(BindingCapture::active()) << "the same slot again";
    // Set waiting a third time, since the press before had ended the wait and leaving the page
    // would prove nothing.
    press(keys + "Horn/Key1");
    press("Canvas/SettingsPanel/Back");
    frames(30);
    EXPECT_FALSE(BindingCapture::active());
    // A refused offer means that the capture did not take the key, so J stays free for the game
    // and Horn keeps its inputs.
    EXPECT_FALSE(BindingCapture::offerKey(SDL_SCANCODE_J));
    EXPECT_EQ(bindingText(PlayerSettings::current().bindings[at(Control::Horn)]), "H, pad:y");
}

TEST_F(ControlsPages, TheDrivingAndAccessSwitchesApplyAndPersist) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    openPage("DrivingTab");
    const std::string drive = "Canvas/SettingsPanel/DrivingPage/";
    EXPECT_EQ(text(drive + "AutoAccelerate"), "Off");
    press(drive + "AutoAccelerate");
    press(drive + "Invert");
    findByPath(drive + "Sensitivity")->getComponent<Slider>()->setValue(2);
    findByPath(drive + "DeadZone")->getComponent<Slider>()->setValue(0.3f);
    EXPECT_EQ(text(drive + "AutoAccelerate"), "On");
    // The labels format the raw values: 2 is shown with two decimals, and a dead zone of 0.3 as
    // 30%.
    EXPECT_EQ(text(drive + "SensitivityValue"), "2.00");
    EXPECT_EQ(text(drive + "DeadZoneValue"), "30%");
    press("Canvas/SettingsPanel/AccessTab");
    const std::string access = "Canvas/SettingsPanel/AccessPage/";
    press(access + "Bigger");
    press(access + "Bigger");
    press(access + "Contrast");
    press(access + "Motion");
    // The page counts in percent, while the settings hold a factor: 150% here is a textScale of
    // 1.5 after the restart.
    EXPECT_EQ(text(access + "TextSize"), "150%");
    frames(1);

    relaunch();
    const PlayerSettings& s = PlayerSettings::current();
    EXPECT_TRUE(s.autoAccelerate);
    EXPECT_TRUE(s.invertTilt);
    EXPECT_FLOAT_EQ(s.tiltSensitivity, 2);
    EXPECT_FLOAT_EQ(s.tiltDeadZone, 0.3f);
    EXPECT_FLOAT_EQ(s.textScale, 1.5f);
    EXPECT_TRUE(s.highContrast);
    EXPECT_TRUE(s.reduceMotion);
}

// A stored value from an edited or older file is brought into range, never trusted as it is.
TEST_F(ControlsPages, StoredValuesOutOfRangeAreBroughtIntoIt) {
    // Sensitivity 50 comes down to 3 and a dead zone of -1 goes up to 0. The text size is stored
    // in percent, so 10 means 0.1 and is raised to 0.75. The "text:" mark is not part of the
    // value: "text:pad:b" is read as "pad:b".
    start({{"tiltSensitivity", "50"},
           {"tiltDeadZone", "-1"},
           {"textSize", "10"},
           {"keys.back", "text:Nonsense"},
           {"keys.horn", "text:pad:b"}});
    const PlayerSettings& s = PlayerSettings::current();
    EXPECT_FLOAT_EQ(s.tiltSensitivity, 3);
    EXPECT_FLOAT_EQ(s.tiltDeadZone, 0);
    EXPECT_FLOAT_EQ(s.textScale, 0.75f);
    // A binding that cannot be read falls back to the default, so Back does not end up without a
    // key.
    EXPECT_EQ(s.bindings[at(Control::Back)], PlayerSettings::defaults().bindings[at(Control::Back)]);
    EXPECT_EQ(bindingText(s.bindings[at(Control::Horn)]), "pad:b") << "a pad input alone is a binding";
}

// The stage's steering arrows follow the touch steering choice; a fresh install steers by arrows.
TEST_F(ControlsPages, TheSteeringArrowsFollowTheTouchSteeringChoice) {
    // The empty text stands for a key that is not stored at all, and it must give the same arrows
    // as choice 2.
    for (const auto& [stored, shown] : {std::pair{"", true}, std::pair{"1", false}, std::pair{"2", true}}) {
        app.reset();
        Statics::resetAll();
        // The files go after the app that had them open, so each round begins as a fresh
        // installation.
        std::filesystem::remove_all(dir);
        std::vector<std::pair<std::string, std::string>> prefs = {{"selectedMode", "0"},
                                                                  {"selectedLevel", "1"}};
        if (*stored) prefs.push_back({"control", stored});
        start(prefs);
        frames(240);  // the driving canvas is up
        // Without this check, the hidden arrows of choice 1 could simply mean that the canvas
        // around them was not up yet.
        ASSERT_TRUE(findByPath("Canvas/Controls")->activeInHierarchy());
        EXPECT_EQ(findByPath("Canvas/Controls/SteeringArrows")->activeInHierarchy(), shown)
            << "control " << stored;
    }
}

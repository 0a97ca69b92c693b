// The volume settings, the components that apply the stored volumes, the two-way highlight and the
// in-run distance bar.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/fixture.h"
#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "gameplay/LevelManager.h"
#include "gameplay/PlayerChecks.h"
#include "platform/audio/audio.h"
#include "platform/desktop/ui_layer.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"
#include "settings/soundcontrol.h"

using namespace zv;

namespace {
// A memory store that counts the writes of each key.
class CountingStore : public Store {
  public:
    // Holds the values themselves: reads, writes and deletes are forwarded to it, so code under
    // test sees an ordinary memory store while the counts are kept beside it.
    std::unique_ptr<Store> inner = makeMemoryStore();
    // Keyed by an owning string, because the view passed to a setter need not outlive the call.
    std::map<std::string, int> writes;

    bool hasKey(std::string_view k) const override { return inner->hasKey(k); }
    int getInt(std::string_view k, int d) const override { return inner->getInt(k, d); }
    // A write counts even when it stores the value already there, which is how a component that
    // stores on every frame is caught.
    void setInt(std::string_view k, int v) override {
        ++writes[std::string(k)];
        inner->setInt(k, v);
    }
    float getFloat(std::string_view k, float d) const override { return inner->getFloat(k, d); }
    void setFloat(std::string_view k, float v) override {
        ++writes[std::string(k)];
        inner->setFloat(k, v);
    }
    std::string getString(std::string_view k, std::string_view d) const override {
        return inner->getString(k, d);
    }
    void setString(std::string_view k, std::string_view v) override {
        ++writes[std::string(k)];
        inner->setString(k, v);
    }
    // Deleting is not counted as a write, and it leaves the counts of earlier writes as they were.
    void deleteKey(std::string_view k) override { inner->deleteKey(k); }
    void deleteAll() override { inner->deleteAll(); }
    void forEach(const std::function<void(const StoreEntry&)>& fn) const override { inner->forEach(fn); }
    // Counts the request and does not pass it on, so saves stays 0 unless some code asks for a
    // save explicitly.
    void save() override { ++saves; }
    void commitFrame() override {}  // the frame loop's own commit: not a save asked for
    int saves = 0;
};
}  // namespace

// The settings screen on its own: a music source and the two sliders on a hidden panel.
class SoundSettings : public test::EngineFixture {
  protected:
    // The counting store replaces the fixture's own before any scene is built, so the writes made
    // while the components start are counted too. The fixture's store pointer owns it; counting is
    // a second, non-owning pointer of the full type, needed to reach the counts.
    void SetUp() override {
        EngineFixture::SetUp();
        counting = new CountingStore;
        store.reset(counting);
        engine->setStore(store.get());
    }
    // The extra text is spliced in behind the last component of the Music object, so it must be
    // empty or begin with a comma. The scene's own values, 0.4 for the source and 0.1 for the
    // sliders, differ from the volumes the tests expect, so a value left untouched shows up as a
    // failure.
    void open(const std::string& extra = "") {
        build(R"({"objects": [
            {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "volume": 0.4},
               {"type": "soundcontrol", "slider": "@Canvas/Panel/Music", "slider2": "@Canvas/Panel/Master"})" +
              extra + R"(]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Panel", "active": false, "children": [
                {"name": "Music", "position": [640, 300, 0], "scale": [400, 40, 1],
                 "components": [{"type": "Slider", "value": 0.1}]},
                {"name": "Master", "position": [640, 400, 0], "scale": [400, 40, 1],
                 "components": [{"type": "Slider", "value": 0.1}]}]}]}]})");
        // The components need a frame to apply the stored volumes before a test looks at them. The
        // sliders are found by path although their panel is inactive.
        frames(1);
        music = findByPath("Music")->getComponent<AudioSource>();
        musicSlider = findByPath("Canvas/Panel/Music")->getComponent<Slider>();
        master = findByPath("Canvas/Panel/Master")->getComponent<Slider>();
    }
    // The lookup adds a missing key with a count of 0, so a key that was never written can be
    // asked for as well.
    int writes(const FloatKey& k) { return counting->writes[k.name]; }
    CountingStore* counting = nullptr;
    AudioSource* music = nullptr;
    Slider* musicSlider = nullptr;
    Slider* master = nullptr;
};

TEST_F(SoundSettings, AFreshInstallGetsBothVolumesAtOneAndTheSlidersShowThem) {
    open();
    // A missing key reads 0, so a 1 here means the default was really written to the store and not
    // just assumed by the reader.
    EXPECT_FLOAT_EQ(store->getFloat(Key::CurVol.name), 1);
    EXPECT_FLOAT_EQ(store->getFloat(Key::CurVolALL.name), 1);
    EXPECT_FLOAT_EQ(music->volume, 1) << "the music takes the stored volume, not the scene's";
    findByPath("Canvas/Panel")->setActive(true);
    EXPECT_FLOAT_EQ(musicSlider->value(), 1) << "set while hidden; waking keeps it";
    EXPECT_FLOAT_EQ(master->value(), 1);
}

TEST_F(SoundSettings, StoredVolumesAreShownAndSettingThemUpFiresNothing) {
    store->setFloat(Key::CurVol.name, 0.3f);
    store->setFloat(Key::CurVolALL.name, 0.6f);
    // A third value, different from both stored volumes: had setting the master slider to 0.6 run
    // its listener, the volume heard would have changed to 0.6.
    AudioListener::setVolume(0.9f);
    open();
    EXPECT_FLOAT_EQ(music->volume, 0.3f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.3f);
    EXPECT_FLOAT_EQ(master->value(), 0.6f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.9f) << "no listener ran while the sliders were set";
}

TEST_F(SoundSettings, MovingTheSlidersAppliesAtOnceAndStores) {
    open();
    findByPath("Canvas/Panel")->setActive(true);
    UiLayout l;
    UiPointer p;
    // The slider is 400 wide and centred on x 640, so it runs from 440 to 840; a press at 540
    // gives (540 - 440) / 400 = 0.25, and one at 740 gives 0.75.
    p.press(0, {540, 300}, l);  // a quarter along the music slider
    p.release(0, {540, 300}, l);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    p.press(0, {740, 400}, l);  // three quarters along the master slider
    p.release(0, {740, 400}, l);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.75f) << "the master volume heard is the one just set";
    EXPECT_FLOAT_EQ(store->getFloat(Key::CurVolALL.name), 0.75f);
    // The master's key is checked before another frame runs, the music's key only after one, so
    // the test asks for an immediate write of the master volume alone.
    frames(1);
    EXPECT_FLOAT_EQ(store->getFloat(Key::CurVol.name), 0.25f);
}

TEST_F(SoundSettings, AnIdleScreenWritesNothingAndAChangeIsWrittenOnce) {
    open();
    // Opening the screen on an empty store writes the defaults, so the counts are compared with
    // what they are now and not with 0.
    const int vol = writes(Key::CurVol), all = writes(Key::CurVolALL);
    frames(120);
    EXPECT_EQ(writes(Key::CurVol), vol) << "two idle seconds";
    EXPECT_EQ(writes(Key::CurVolALL), all);
    master->setValue(0.5f);
    musicSlider->setValue(0.2f);
    // Sixty frames after one change of each slider: a write per frame would add about 60 to each
    // count, where exactly one is allowed.
    frames(60);
    EXPECT_EQ(writes(Key::CurVolALL), all + 1);
    EXPECT_EQ(writes(Key::CurVol), vol + 1);
    EXPECT_EQ(counting->saves, 0) << "the frame's commit saves; nothing forces a save of its own";
}

TEST_F(SoundSettings, TheMasterVolumeManagerFollowsTheStoreEveryFrame) {
    // The type names differ only in case: audioManager here drives the listener's volume from
    // CurVolALL, while audiomanager in the MusicVolume test sets a source's volume from
    // musicvolume.
    open(R"(, {"type": "audioManager"})");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    // Written straight to the store, past the slider and its listener, so the new volume can only
    // arrive by the component reading the key again.
    store->setFloat(Key::CurVolALL.name, 0.2f);
    frames(1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.2f);
    // The default of 1 is written when the screen starts and not again here, so the deleted key
    // stays missing and the listener falls silent.
    store->deleteKey(Key::CurVolALL.name);
    frames(1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0) << "a key never written reads 0";
}

// With stored false the key is left missing and value is ignored; expect is both the source's
// volume and the key's content afterwards.
struct MusicCase {
    bool stored;
    float value, expect;
};
class MusicVolume : public test::EngineFixture, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicVolume, ComesFromTheStoreWithOneWrittenWhenMissing) {
    if (GetParam().stored) store->setFloat(Key::musicvolume.name, GetParam().value);
    build(R"({"objects": [{"name": "Menu", "components": [{"type": "AudioSource", "volume": 0.5},
        {"type": "audiomanager", "music": "@Menu"}]}]})");
    frames(1);
    EXPECT_FLOAT_EQ(findByPath("Menu")->getComponent<AudioSource>()->volume, GetParam().expect);
    EXPECT_FLOAT_EQ(store->getFloat(Key::musicvolume.name), GetParam().expect);
}

// The last row separates a stored 0 from a missing key: the player's silence must stay 0, while a
// missing key becomes 1. The scene's 0.5 is expected in no row.
INSTANTIATE_TEST_SUITE_P(Table, MusicVolume,
                         ::testing::Values(MusicCase{false, 0, 1}, MusicCase{true, 0.3f, 0.3f},
                                           MusicCase{true, 0, 0}));

// Builds its own scene without open(), so the fixture's music and slider pointers stay null here.
TEST_F(SoundSettings, TheTwoWayHighlightFollowsTheChoiceAndIgnoresOtherValues) {
    build(
        R"({"objects": [{"name": "Choice", "components": [{"type": "MySettingsCheck", "bg1": "@A", "bg2": "@B"}]},
        {"name": "A"}, {"name": "B", "active": false}]})");
    Object* a = findByPath("A");
    Object* b = findByPath("B");
    struct Row {
        int arg;
        bool a, b;
    };
    // The order of the rows matters, because each starts from the state the last one left: 1
    // switches from A to B, 2 must leave B showing, 0 switches back to A, and -1 must leave A
    // showing.
    for (Row r : {Row{1, false, true}, Row{2, false, true}, Row{0, true, false}, Row{-1, true, false}}) {
        findByPath("Choice")->sendMessage("btnClicked", r.arg);
        EXPECT_EQ(a->activeSelf(), r.a) << r.arg;
        EXPECT_EQ(b->activeSelf(), r.b) << r.arg;
    }
}

// The real stage and menu, with the SQLite store.
class StageVolume : public test::GameRun {
  protected:
    // Takes the slider's own name, "Master" or "Music", and expects the object and its component
    // to exist, since neither lookup is checked for null.
    Slider* slider(const char* name) {
        return findByPath(std::string("Canvas/SettingsPanel/SoundPage/") + name)->getComponent<Slider>();
    }
    // Presses the button component directly, without a pointer position, so these tests check what
    // a button does and not whether a finger could reach it.
    void press(const char* path) { findByPath(path)->getComponent<Button>()->press(); }
    AudioSource* runMusic() { return findByPath("RunAudio")->getComponent<AudioSource>(); }
};

TEST_F(StageVolume, AFreshInstallsFirstStageIsAudible) {
    // No volume is among the keys given, so both ones expected below must come from the game's own
    // defaults.
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    frames(2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_FLOAT_EQ(app->store().getFloat(Key::CurVolALL.name), 1);
    EXPECT_FLOAT_EQ(app->store().getFloat(Key::CurVol.name), 1);
}

TEST_F(StageVolume, TheMenuWritesTheVolumesOnTheWayIntoTheFirstStage) {
    // The app is booted by hand to begin in the main menu. It uses the fixture's data directory,
    // so its store starts out as empty as that directory.
    AppOptions o;
    o.headless = true;
    o.scene = "MainMenu";
    o.dataDir = dir.string();
    app = std::make_unique<GameApp>();
    std::string err;
    ASSERT_TRUE(app->boot(o, err)) << err;
    frames(2);
    EXPECT_FLOAT_EQ(app->store().getFloat(Key::CurVolALL.name), 1);
    // The scene changes inside the same running app, so the stage finds the volumes the menu has
    // already stored. The frames after it let the change take effect before the active scene is
    // checked.
    app->scenes().loadScene("Stage_1");  // as the menu's loading screen does
    frames(3);
    ASSERT_EQ(app->scenes().activeName(), "Stage_1");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

TEST_F(StageVolume, TheMainMenusSettingsButtonOpensThePanelAndBackReturns) {
    AppOptions o;
    o.headless = true;
    o.scene = "MainMenu";
    o.dataDir = dir.string();
    app = std::make_unique<GameApp>();
    std::string err;
    ASSERT_TRUE(app->boot(o, err)) << err;
    frames(60);
    ASSERT_TRUE(findByPath("Canvas/RightBar")->activeInHierarchy());
    press("Canvas/RightBar/Settings");
    // Half a second at 60 frames a second, for the panels to change places before their state is
    // checked.
    frames(30);
    EXPECT_TRUE(findByPath("Canvas/SettingsPanel")->activeSelf());
    EXPECT_FALSE(findByPath("Canvas/RightBar")->activeSelf()) << "the main buttons make room";
    EXPECT_FALSE(findByPath("Canvas/BottomBar")->activeSelf())
        << "the help buttons would stick out past the panel";
    // Setting the value runs the slider's listener, so the key is expected to be stored before
    // another frame passes.
    slider("Master")->setValue(0.5f);
    EXPECT_FLOAT_EQ(app->store().getFloat(Key::CurVolALL.name), 0.5f);
    press("Canvas/SettingsPanel/Back");
    frames(30);
    EXPECT_FALSE(findByPath("Canvas/SettingsPanel")->activeSelf());
    EXPECT_TRUE(findByPath("Canvas/RightBar")->activeSelf());
    EXPECT_TRUE(findByPath("Canvas/BottomBar")->activeSelf());
}

TEST_F(StageVolume, TheDrivingPageChoosesTheTouchControlStyle) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    frames(240);
    press("Canvas/Controls/PauseButton");
    press("Canvas/PausePanel/Settings");
    frames(30);
    press("Canvas/SettingsPanel/DrivingTab");
    frames(1);
    const char* base = "Canvas/SettingsPanel/DrivingPage/ControlStyle/";
    // Reads the picture's own switch and not that of its parents, so it tells which style is
    // chosen whether or not the page itself is visible.
    auto shown = [&](const char* name) { return findByPath(std::string(base) + name)->activeSelf(); };
    EXPECT_EQ(app->store().getInt(Key::control.name), 2) << "a fresh install shows the arrows and stores 2";
    EXPECT_TRUE(shown("ArrowPicture"));
    EXPECT_FALSE(shown("ButtonPicture"));
    // The joined string is a temporary that lives until the end of the statement, so its pointer
    // stays valid for the whole press.
    press((std::string(base) + "Buttons").c_str());
    EXPECT_EQ(app->store().getInt(Key::control.name), 1);
    EXPECT_TRUE(shown("ButtonPicture"));
    EXPECT_FALSE(shown("ArrowPicture"));
    press((std::string(base) + "Arrows").c_str());
    EXPECT_EQ(app->store().getInt(Key::control.name), 2);
}

TEST_F(StageVolume, TheSlidersOnThePausePanelChangeAndPersistBothVolumes) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    frames(240);
    press("Canvas/Controls/PauseButton");
    press("Canvas/PausePanel/Settings");
    frames(30);  // the pause panel moves out, the settings in
    // Asserted, because the slider checks below mean little if the settings never replaced the
    // pause panel.
    ASSERT_FALSE(findByPath("Canvas/PausePanel")->activeSelf());
    ASSERT_TRUE(findByPath("Canvas/SettingsPanel")->activeSelf());
    slider("Master")->setValue(0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f) << "heard at once, though paused";
    slider("Music")->setValue(0.5f);
    EXPECT_FLOAT_EQ(runMusic()->volume, 0.5f);
    press("Canvas/SettingsPanel/Back");
    frames(30);
    EXPECT_TRUE(findByPath("Canvas/PausePanel")->activeSelf());
    EXPECT_FALSE(findByPath("Canvas/SettingsPanel")->activeSelf());
    press("Canvas/PausePanel/Resume");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);

    // The old app must be gone before a new one opens the same data directory. The statics are
    // reset and the listener goes back to 1 because both outlive the app object inside one test
    // process; otherwise the 0.25 below could be a leftover instead of a value read from the file.
    app.reset();  // the game quits; a new launch reads the file
    Statics::resetAll();
    AudioListener::setVolume(1);
    // Started without any keys, so nothing given at the start can hide what the first run stored.
    start({});
    frames(2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(runMusic()->volume, 0.5f);
    EXPECT_FLOAT_EQ(slider("Master")->value(), 0.25f);
    EXPECT_FLOAT_EQ(slider("Music")->value(), 0.5f);
}

TEST_F(StageVolume, AMasterVolumeOfZeroSurvivesARestartOfTheGame) {
    // Zero is the value at risk: code that took it for a missing key would put the default of 1 in
    // its place.
    start({{"CurVolALL", "0"}});
    frames(2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    app.reset();
    // Set to full on purpose, so that the silence expected below has to come from the stored key.
    AudioListener::setVolume(1);
    start({});
    frames(2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
}

class DistanceBar : public test::EngineFixture {};

TEST_F(DistanceBar, RunsFromNoneToTheGoalInCareerAndToTheScenesGoalOtherwise) {
    // Level 3 is selected in both modes, but only mode 0 takes its goal from the level, 6000; mode
    // 1 ignores it and keeps the scene's 5000.
    for (int mode : {0, 1}) {
        store->setInt(Key::selectedMode.name, mode);
        store->setInt(Key::selectedLevel.name, 3);
        loadGameScene("Stage_1");
        frames(1);
        auto* bar = findByPath("Canvas/DistanceBar/Bar")->getComponent<Slider>();
        EXPECT_FLOAT_EQ(bar->maxValue, mode == 0 ? 6000 : 5000) << mode;
        frames(120);
        // Makes sure the vehicle has really moved, since otherwise the comparison below could pass
        // with both sides at 0.
        EXPECT_GT(PlayerChecks::Distance_traveled, 10);
        EXPECT_FLOAT_EQ(bar->value(), PlayerChecks::Distance_traveled) << mode;
        EXPECT_FALSE(bar->interactable);
        // Clears the first mode's objects, so the next pass finds the bar of its own scene.
        engine->destroyEverything();
    }
}

// The small dressing behaviours where they can go wrong: the sky picked by environment and changed once,
// the police lights' alternation, the colour blend kept in range, the frame counter at pause and its
// colour bands, the tipping sign that needs a player, and the boost particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/loop/time.h"
#include "platform/render/visuals.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "presentation/ColorLerper.h"
#include "presentation/ExampleScript.h"
#include "presentation/FPSScript.h"
#include "presentation/MyControl.h"

using namespace zv;

namespace {
// A scene with two slots, for a component's type and for its fields. The environment starts black,
// so a red of 0 means that nothing has touched the sky.
const char* kSky =
    R"({"objects": [{"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1]}]},
  {"name": "Sky", "components": [{"type": "%s", %s}]}]})";
// The filled text has to fit in 511 characters, since snprintf cuts off the rest and the scene
// would no longer parse. The local buffer is copied into the returned string.
std::string sky(const char* type, const char* fields) {
    char buf[512];
    std::snprintf(buf, sizeof buf, kSky, type, fields);
    return buf;
}
}  // namespace

class Cosmetics : public test::EngineFixture {
  protected:
    // The test skies differ only in red, so that one channel tells which of them is showing.
    Color skyNow() { return findByPath("Env")->getComponent<Environment>()->sky; }
};

struct SkyCase {
    int env;  // -1: no saved value
    float red;
};
class SkyByEnvironment : public Cosmetics, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(SkyByEnvironment, TheSavedEnvironmentPicksTheSkyAndOthersOrNoneTakeTheFirst) {
    // Written before the scene is built, and left out for -1, so that the key is truly missing in
    // that case.
    if (GetParam().env >= 0) Prefs::SetInt(Key::SelectedEnv, GetParam().env);
    build(sky("MY_skyboxChanger", R"("skyboxes": [[0.1, 0, 0, 1], [0.2, 0, 0, 1]])"));
    frames(1);
    EXPECT_FLOAT_EQ(skyNow().r, GetParam().red);
}
// Environment 0 takes the first sky, and 1 and 2 share the second. Both 3 and a missing value fall
// back to the first.
INSTANTIATE_TEST_SUITE_P(Envs, SkyByEnvironment,
                         ::testing::Values(SkyCase{0, 0.1f}, SkyCase{1, 0.2f}, SkyCase{2, 0.2f},
                                           SkyCase{3, 0.1f}, SkyCase{-1, 0.1f}));

TEST_F(Cosmetics, OneSkyMaterialOrNoneIsNoCrash) {
    // Environment 1 asks for the second sky, while the list below holds only one.
    Prefs::SetInt(Key::SelectedEnv, 1);
    build(sky("MY_skyboxChanger", R"("skyboxes": [[0.1, 0, 0, 1]])"));
    frames(1);
    EXPECT_FLOAT_EQ(skyNow().r, 0) << "no second sky: the scene's own stays";
}

TEST_F(Cosmetics, TheSkyChangesTwiceFromOneSequence) {
    build(sky("changesskybox", R"("waitTime": 1, "otherskybox": [[0.1, 0, 0, 1], [0.2, 0, 0, 1]])"));
    // Half a second, which is before the first wait of 1 second ends.
    frames(30);
    EXPECT_FLOAT_EQ(skyNow().r, 0);
    frames(40);  // 1.17 s
    EXPECT_FLOAT_EQ(skyNow().r, 0.1f);
    frames(70);  // 2.33 s
    EXPECT_FLOAT_EQ(skyNow().r, 0.2f);
    // Five more seconds are several times the wait, enough for a repeated sequence to show itself.
    frames(300);
    EXPECT_FLOAT_EQ(skyNow().r, 0.2f) << "no later sequence sets the first sky again";
    const auto lines = Log::lines();
    // Counts the log lines that begin with the prefix. One of each means that the sequence was
    // started, waited and finished a single time, which the sky's colour alone could not prove.
    auto count = [&](const char* prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("WaitAndPrint "), 1);
    EXPECT_EQ(count("starting "), 1);
    EXPECT_EQ(count(" Done "), 1);
}

TEST_F(Cosmetics, PoliceLightsAlternateEveryHalfSecond) {
    build(R"({"objects": [{"name": "Blue"}, {"name": "Red"},
        {"name": "Bar", "components": [{"type": "lighttogal", "blulight": "@Blue", "redight": "@Red"}]}]})");
    Object* blue = findByPath("Blue");
    Object* red = findByPath("Red");
    std::vector<bool> blues;
    for (int i = 0; i < 4; ++i) {
        // 31 frames are a little over half a second, so each look comes just after a switch. The
        // lead grows by one frame a round, and the fourth look at 124 frames (2.07 s) is still
        // before the next switch at 2.5 s.
        frames(31);
        blues.push_back(blue->activeSelf());
        // Both lights are active when the scene is built, so this also shows that the first switch
        // leaves only one of them on.
        EXPECT_NE(blue->activeSelf(), red->activeSelf()) << i;
    }
    EXPECT_EQ(blues, (std::vector<bool>{false, true, false, true}));
}

TEST(ColorLerperBlend, StaysBetweenItsColoursWhateverTheTime) {
    ColorLerper c;
    c.startColor = {0.2f, 0.4f, 0.6f, 1};
    c.endColor = {1, 0, 0.8f, 1};
    c.speed = 2;
    for (bool repeatable : {false, true}) {
        c.repeatable = repeatable;
        // With speed 2 the last time gives a blend position of 200, far beyond the 0 to 1 between
        // the two colours, in both the repeating and the single mode.
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 10.0f, 100.0f}) {
            Color k = c.at(t);
            // The small slack allows for float rounding at the ends of the blend.
            EXPECT_GE(k.r, 0.2f - 1e-6f) << t;
            EXPECT_LE(k.r, 1.0f) << t;
            EXPECT_GE(k.b, 0.6f - 1e-6f) << t;
            EXPECT_LE(k.b, 0.8f + 1e-6f) << t;
        }
    }
    c.repeatable = false;
    EXPECT_FLOAT_EQ(c.at(0.25f).r, 0.6f);  // half way at t * speed = 0.5
    // The position would be 5 * 2 = 10 and is held at 1, which is the end colour.
    EXPECT_FLOAT_EQ(c.at(5).r, 1.0f);
}

TEST(FPSScriptBands, ThirtyIsGreenTenIsYellowBetweenIsRed) {
    // Values on and beside each boundary: 30 is still green, 29.9 and 10.1 are red, and 10 is
    // already yellow. Red and green are enough to tell the three colours apart, so blue is not
    // compared.
    struct {
        float fps;
        Color c;
    } cases[] = {{60, {0, 1, 0, 1}},    {30, {0, 1, 0, 1}},          {29.9f, {1, 0, 0, 1}},
                 {10.1f, {1, 0, 0, 1}}, {10, {1, 0.92f, 0.016f, 1}}, {0, {1, 0.92f, 0.016f, 1}}};
    for (auto c : cases) {
        Color k = FPSScript::colorFor(c.fps);
        EXPECT_FLOAT_EQ(k.r, c.c.r) << c.fps;
        EXPECT_FLOAT_EQ(k.g, c.c.g) << c.fps;
    }
    // One decimal rounds 59.96 up to 60.0. The ten decimals of the next line show the nearest
    // float to 59.96, not the number as typed.
    EXPECT_EQ(FPSScript::format(59.96f, 1), "60.0");
    EXPECT_EQ(FPSScript::format(59.96f, 20), "59.9599990845");  // decimals clamped to 10
}

TEST_F(Cosmetics, TheFrameCounterKeepsItsLastValueAtPause) {
    build(R"({"objects": [{"name": "F", "components": [{"type": "FPSScript"}]}]})");
    auto* fps = findByPath("F")->getComponent<FPSScript>();
    frames(61);
    EXPECT_EQ(fps->sFPS, "60.0");
    // The frames go on at the same rate but scaled time stands still, so the text must neither
    // change nor drop to zero.
    Time::setTimeScale(0);
    frames(120);
    EXPECT_EQ(fps->sFPS, "60.0");
    Time::setTimeScale(1);
    // Half a second at 30 frames a second. A reading near 30 shows that neither the paused frames
    // nor the earlier rate of 60 is mixed into it.
    frames(15, 1.0 / 30.0);  // the first tick after the pause
    EXPECT_NEAR(std::stof(fps->sFPS), 30, 0.06f) << fps->sFPS;
}

TEST_F(Cosmetics, TheTippingSignWithNoPlayerInTheSceneStaysUpright) {
    build(R"({"objects": [{"name": "Sign", "components": [{"type": "routation"}]}]})");
    frames(5);  // no player in the scene: nothing happens, nothing breaks
    EXPECT_NEAR(findByPath("Sign")->transform().localEulerAngles().z, 0, 1e-3);
}

TEST_F(Cosmetics, BoostParticlesShowExactlyWhileTheButtonIsHeld) {
    // The button's events call MyControl on its own object, which sets the static Boost flag. The
    // Show object has no link to the button in the scene; it only knows the flame it switches.
    build(R"({"objects": [{"name": "Flame", "active": false},
        {"name": "Show", "components": [{"type": "boost_show", "Boost_particle": "@Flame"}]},
        {"name": "BoostButton", "components": [{"type": "Button",
           "onDown": ["@BoostButton MyControl.OnPress"], "onUp": ["@BoostButton MyControl.OnRelease"]},
           {"type": "MyControl"}]}]})");
    auto* button = findByPath("BoostButton")->getComponent<Button>();
    button->pointerDown();
    frames(1);
    EXPECT_TRUE(MyControl::Boost);
    EXPECT_TRUE(findByPath("BoostButton")->getComponent<MyControl>()->flag_my);
    EXPECT_TRUE(findByPath("Flame")->activeSelf());
    button->pointerUp();
    frames(1);
    EXPECT_FALSE(findByPath("Flame")->activeSelf());
}

// A passenger at the door with no waiting man left is no crash; with one, he goes.
class DoorTrigger : public Cosmetics, public ::testing::WithParamInterface<bool> {};

TEST_P(DoorTrigger, APassengerAtTheDoorTakesTheManIfThereIsOne) {
    bool withMan = GetParam();
    // Neither object has a position, so the passenger stands inside the door's trigger from the
    // start and needs no movement to set it off. The man's entry brings its own leading comma,
    // which keeps the text valid with or without him.
    build(std::string(R"({"objects": [
        {"name": "Door", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
                                        {"type": "DoorOpen"}]},
        {"name": "Passenger", "tag": "passenger", "components": [{"type": "Rigidbody", "isKinematic": true},
                                        {"type": "BoxCollider", "size": [1, 1, 1]}]})") +
          (withMan ? R"(, {"name": "Man", "tag": "Man"})" : "") + "]}");
    frames(3);
    // Expected in both cases: without a man, the handler must still have run, otherwise the test
    // would pass for the wrong reason.
    EXPECT_TRUE(Log::contains("Collide"));
    if (withMan) {
        EXPECT_FALSE(findByPath("Man")->activeSelf());
    }
}
INSTANTIATE_TEST_SUITE_P(ManOrNot, DoorTrigger, ::testing::Bool());

TEST(ExampleScriptGradient, EvenKeysBlendAndEmptyOrOneKeyIsSafe) {
    // Three keys lie at 0, 0.5 and 1. So 0.25 is half way from black to white and 0.75 half way
    // from white to red, and both give a green of 0.5.
    std::vector<Color> keys{{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}};
    EXPECT_FLOAT_EQ(ExampleScript::evaluate(keys, 0.25f).g, 0.5f);
    EXPECT_FLOAT_EQ(ExampleScript::evaluate(keys, 0.75f).g, 0.5f);
    EXPECT_FLOAT_EQ(ExampleScript::evaluate(keys, 1.0f).r, 1.0f);
    // With no keys the red comes out as 1, and with a single key that key's own colour is returned
    // at any position.
    EXPECT_FLOAT_EQ(ExampleScript::evaluate({}, 0.25f).r, 1.0f);
    EXPECT_FLOAT_EQ(ExampleScript::evaluate({{0.3f, 0, 0, 1}}, 0.25f).r, 0.3f);
}

// The frame counter's corner is scene data: a stage puts it clear of its pause button.
TEST_F(Cosmetics, TheFrameCountersWindowIsPlacedByTheSceneAndABadRectIsNamed) {
    build(
        R"({"objects": [{"name": "F", "components": [{"type": "FPSScript", "startRect": [30, 265, 120, 36]}]}]})");
    const Rect r = findByPath("F")->getComponent<FPSScript>()->startRect;
    EXPECT_FLOAT_EQ(r.x, 30);
    EXPECT_FLOAT_EQ(r.y, 265);
    EXPECT_FLOAT_EQ(r.width, 120);
    EXPECT_FLOAT_EQ(r.height, 36);
    // The loader is called directly here, because the test needs its false result and its error
    // text.
    std::vector<Object*> roots;
    std::string err;
    // The height is missing from this rectangle. The message has to name both the field and the
    // count it wants, so that whoever edits the scene can find the mistake.
    EXPECT_FALSE(loadSceneText(
        R"({"objects": [{"name": "F", "components": [{"type": "FPSScript", "startRect": [30, 265, 120]}]}]})",
        "scenes/fps.json", ZV_CONTENT_DIR, roots, err));
    EXPECT_NE(err.find("field 'startRect'"), std::string::npos) << err;
    EXPECT_NE(err.find("4 numbers"), std::string::npos) << err;
}

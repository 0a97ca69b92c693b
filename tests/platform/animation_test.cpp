/*
 * Tests how an Animator plays controller files onto a tree of objects: key tracks, clip events,
 * state changes, crossfades and the errors for bad data, then the fader and truck of the game
 * itself. Most tests write a controller into a scratch folder, load a small scene that names it,
 * and step the engine in frames of 1/64 s before they read transforms, colours or what a probe
 * component recorded. The file has to be written before the scene is loaded. The first frame shows
 * time 0, so begin() comes before run().
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "common/game_run.h"
#include "core/QuonFade.h"
#include "gameplay/playerControler.h"
#include "platform/anim/animation.h"
#include "platform/loop/sequence.h"
#include "platform/loop/time.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

// Takes clip events: the game time and argument of every call.
class AnimProbe : public Component {
  public:
    std::vector<double> at;
    std::vector<int> args;
    // An event without an "arg" arrives here as 0, as the looped test below shows.
    void Ping(int arg) {
        at.push_back(Time::time());
        args.push_back(arg);
    }
};

// Sets a flag from a frame update or a timed sequence, and notes the frames in which late updates saw
// the animated child at x = 1.
class OrderProbe : public Component {
  public:
    Animator* anim = nullptr;
    Object* body = nullptr;
    // start() reads it once, to launch the sequence, so it must be set before the first frame
    // runs.
    bool fromSequence = false;
    // 0 stands for not yet. seenFrame keeps the first sighting and is not overwritten.
    uint64_t setFrame = 0, seenFrame = 0;
    void start() override {
        if (fromSequence) startSequence(later());
    }
    void update() override {
        // The equality fires in one frame of the engine's whole count. A probe added after frame
        // 10 would never set the flag this way.
        if (!fromSequence && Time::frameCount() == 10) set();
    }
    void lateUpdate() override {
        // Exact comparison works here: the target clip has a single key at x = 1 and its
        // transition cuts, so no values in between appear.
        if (!seenFrame && body->transform().localPosition().x == 1) seenFrame = Time::frameCount();
    }
    void set() {
        anim->setBool("go", true);
        setFrame = Time::frameCount();
    }
    Seq later() {
        // Resumes in the sequence step of a later frame, 16 frames on at 1/64 s, and so tests a
        // different point of the frame than update().
        co_await zv::wait(0.25f);
        set();
    }
};

}  // namespace

// Makes the type loadable by name from scene text and ties "Ping" to the method. A clip event that
// names a handler no component type has is a load error, so the event tests depend on this.
// OrderProbe is added from code and needs no entry.
ZV_COMPONENT(AnimProbe) {
    t.handler("Ping", &AnimProbe::Ping);
}

namespace {

// A run of 0.25 s is 16 frames and 0.5 s is 32, so sums of frame times are exact and some tests
// can compare doubles with EXPECT_EQ.
constexpr double kDt = 1.0 / 64;  // exact in binary: clip times land on key times exactly

// A scratch content folder per test: controllers are cached by path for the whole process.
class Animation : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The process id keeps parallel runs apart. In a parameterised test name() contains a
        // slash, such as "Name/3", which makes a nested folder, hence create_directories.
        dir = std::filesystem::temp_directory_path() /
              ("zv-anim-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "animations");
    }
    void TearDown() override {
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a scene is loaded from it.
    void controller(const std::string& name, const std::string& json) {
        std::ofstream(dir / "animations" / (name + ".json")) << json;
    }
    // One state playing one clip: `clip` is the inside of the clip's braces.
    void oneClip(const std::string& name, const std::string& clip) {
        // The closing text ends the clip, the state, the list and the document, in that order;
        // `clip` therefore must not close any of them.
        controller(name, R"({"states": [{"name": "Play", "clip": {)" + clip + "}}]}");
    }
    // "Rig" with the animator and a probe, "Rig/Body" and "Rig/Body/Cab" with a colour of each kind.
    Object* rig(const std::string& ctl, const std::string& animatorExtra = "") {
        // animatorExtra goes in straight after the controller's name, so it has to begin with a
        // comma, as in `, "speed": 2`. Cab gets one component of each coloured kind, so the colour
        // tracks can show which one they pick.
        std::string json = R"({"objects": [{"name": "Rig", "components": [
            {"type": "Animator", "controller": ")" +
                           ctl + "\"" + animatorExtra + R"(}, {"type": "AnimProbe"}],
            "children": [{"name": "Body", "children": [{"name": "Cab", "components": [
                {"type": "Image"}, {"type": "Text"}, {"type": "MeshRenderer"}]}]}]}]})";
        return load(json);
    }
    // Returns only the first root. A failed load is recorded as a test failure but does not stop
    // the test, and the caller gets null when there is no root.
    Object* load(const std::string& json) {
        std::vector<Object*> roots;
        std::string err;
        EXPECT_TRUE(loadSceneText(json, "test.json", dir.string(), roots, err)) << err;
        return roots.empty() ? nullptr : roots[0];
    }
    std::string loadError(const std::string& json) {
        std::vector<Object*> roots;
        std::string err;
        EXPECT_FALSE(loadSceneText(json, "scenes/test.json", dir.string(), roots, err));
        return err;
    }
    // The first frame shows every animator at time 0; each later one advances it by kDt.
    void begin() { frames(1, kDt); }
    // Rounds to whole frames: 1.9 s is 121.6 frames and becomes 122, or 1.90625 s.
    void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }

    static Object& at(Object* root, const char* path) { return root->transform().find(path)->object(); }

    std::filesystem::path dir;
};

// ---- tracks ----

enum class Reading { Position, Euler, Scale, ImageColor, TextColor, MeshColor, Active };

struct TrackCase {
    const char* what;
    const char* track;  // on Rig/Body/Cab
    Reading reading;
    std::array<float, 4> start, quarter, half;  // expected at 0, 0.25 and 0.5 s
};

std::array<float, 4> read(Object& o, Reading r) {
    auto v3 = [](Vec3 v) { return std::array<float, 4>{v.x, v.y, v.z, 0}; };
    auto c4 = [](Color c) { return std::array<float, 4>{c.r, c.g, c.b, c.a}; };
    switch (r) {
        case Reading::Position:
            return v3(o.transform().localPosition());
        case Reading::Euler:
            return v3(o.transform().localEulerAngles());
        case Reading::Scale:
            return v3(o.transform().localScale());
        case Reading::ImageColor:
            return c4(o.getComponent<Image>()->color);
        case Reading::TextColor:
            return c4(o.getComponent<Text>()->color);
        case Reading::MeshColor:
            return c4(o.getComponent<MeshRenderer>()->color);
        case Reading::Active:
            return {o.activeSelf() ? 1.0f : 0.0f, 0, 0, 0};
    }
    return {};
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TrackCase. Without it a failed case would be printed as raw bytes.
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimationTracks : public Animation, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(AnimationTracks, ReachTheirKeysAtKeyTimesAndInterpolateBetween) {
    const TrackCase& c = GetParam();
    oneClip("c", std::string(R"("tracks": [)") + c.track + "]");
    Object* cab = &at(rig("c"), "Body/Cab");
    auto expectAt = [&](const std::array<float, 4>& want, const char* when) {
        auto got = read(*cab, c.reading);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-3f) << c.what << " at " << when << ", component " << i;
    };
    // Order matters: begin() shows time 0, then 16 frames reach 0.25 s, 16 more the last key at
    // 0.5 s, and 64 more go well past it, where the last value has to hold.
    begin();
    expectAt(c.start, "0 s");
    run(0.25);
    expectAt(c.quarter, "0.25 s");
    run(0.25);
    expectAt(c.half, "0.5 s");
    run(1);
    expectAt(c.half, "1.5 s (held after the last key)");
}

// The quarter column is the middle between keys at 0 and 0.5 s. From 0 to 270 degrees it is 135:
// the angles are blended as numbers, where the shortest turn would have gone through -45. Stepped
// and active tracks still show the first key there. The scale row goes 1 to 3 and 1 to 0, giving 2
// and 0.5. In the alpha row 0.8 is the renderer's own colour, which the track must leave alone.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationTracks,
    ::testing::Values(
        TrackCase{
            "position",
            R"({"path": "Body/Cab", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [2, 4, -6]]]})",
            Reading::Position,
            {0, 0, 0, 0},
            {1, 2, -3, 0},
            {2, 4, -6, 0}},
        TrackCase{
            "position, stepped",
            R"({"path": "Body/Cab", "property": "position", "interpolation": "step", "keys": [[0, [0, 0, 0]], [0.5, [2, 4, -6]]]})",
            Reading::Position,
            {0, 0, 0, 0},
            {0, 0, 0, 0},
            {2, 4, -6, 0}},
        TrackCase{
            "rotation, per Euler axis (the long way when the keys say so)",
            R"({"path": "Body/Cab", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 270]]]})",
            Reading::Euler,
            {0, 0, 0, 0},
            {0, 0, 135, 0},
            {0, 0, 270, 0}},
        TrackCase{
            "rotation about two axes",
            R"({"path": "Body/Cab", "property": "rotation", "keys": [[0, [10, 0, 0]], [0.5, [50, 80, 0]]]})",
            Reading::Euler,
            {10, 0, 0, 0},
            {30, 40, 0, 0},
            {50, 80, 0, 0}},
        TrackCase{"scale",
                  R"({"path": "Body/Cab", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [3, 1, 0]]]})",
                  Reading::Scale,
                  {1, 1, 1, 0},
                  {2, 1, 0.5f, 0},
                  {3, 1, 0, 0}},
        TrackCase{
            "colour: the Image's when it has one",
            R"({"path": "Body/Cab", "property": "color", "keys": [[0, [1, 0, 0, 1]], [0.5, [0, 0, 1, 0]]]})",
            Reading::ImageColor,
            {1, 0, 0, 1},
            {0.5f, 0, 0.5f, 0.5f},
            {0, 0, 1, 0}},
        TrackCase{
            "colour of a named component, alpha 1 when left out",
            R"({"path": "Body/Cab", "property": "color", "component": "Text", "keys": [[0, [0, 0, 0]], [0.5, [1, 1, 1]]]})",
            Reading::TextColor,
            {0, 0, 0, 1},
            {0.5f, 0.5f, 0.5f, 1},
            {1, 1, 1, 1}},
        TrackCase{
            "alpha alone keeps the colour",
            R"({"path": "Body/Cab", "property": "alpha", "component": "MeshRenderer", "keys": [[0, 1], [0.5, 0]]})",
            Reading::MeshColor,
            {0.8f, 0.8f, 0.8f, 1},
            {0.8f, 0.8f, 0.8f, 0.5f},
            {0.8f, 0.8f, 0.8f, 0}},
        TrackCase{"active is stepped",
                  R"({"path": "Body/Cab", "property": "active", "keys": [[0, true], [0.5, false]]})",
                  Reading::Active,
                  {1, 0, 0, 0},
                  {1, 0, 0, 0},
                  {0, 0, 0, 0}}));

TEST_F(Animation, ASegmentIsFoundAmongManyKeysAndTheAnimatorsOwnObjectIsTheEmptyPath) {
    oneClip(
        "c",
        R"("tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [0.25, [1, 0, 0]], [0.5, [1, 2, 0]], [1, [0, 0, 0]]]}])");
    Object* r = rig("c");
    begin();
    // At 0.375 s the clip is halfway between the keys at 0.25 and 0.5, (1, 0, 0) and (1, 2, 0),
    // which gives (1, 1, 0). At 0.75 s it is halfway from (1, 2, 0) to the origin: (0.5, 1, 0).
    run(0.375);
    EXPECT_NEAR(r->transform().localPosition().x, 1, 1e-5f);
    EXPECT_NEAR(r->transform().localPosition().y, 1, 1e-5f);
    run(0.375);
    EXPECT_NEAR(r->transform().localPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(r->transform().localPosition().y, 1, 1e-5f);
}

TEST_F(Animation, ALoopWrapsAndAHeldClipStopsOnItsLastPose) {
    const char* track =
        R"("tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}])";
    // No length is given: a clip with tracks ends at its last key, here 1 s.
    oneClip("looped", std::string(R"("loop": true, )") + track);
    oneClip("held", track);
    Object* looped = rig("looped");
    Object* held =
        load(R"({"objects": [{"name": "Held", "components": [{"type": "Animator", "controller": "held"}],
                                         "children": [{"name": "Body"}]}]})");
    begin();
    // 1.25 s wraps to 0.25 in the loop, and the 2.75 s reached below wraps to 0.75; the held clip
    // stays at its end value 1 both times.
    run(1.25);
    EXPECT_NEAR(at(looped, "Body").transform().localPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(at(held, "Body").transform().localPosition().x, 1, 1e-5f);
    run(1.5);
    EXPECT_NEAR(at(looped, "Body").transform().localPosition().x, 0.75f, 1e-5f);
    EXPECT_NEAR(at(held, "Body").transform().localPosition().x, 1, 1e-5f);
}

// ---- events ----

TEST_F(Animation, AnEventFiresOncePerPassAtItsTime) {
    oneClip("once", R"("length": 1, "events": [{"time": 0.5, "handler": "Ping", "arg": 7}])");
    // The events are listed out of time order, 0.25 before 0, yet must fire by time.
    oneClip(
        "looped",
        R"("length": 0.5, "loop": true, "events": [{"time": 0.25, "handler": "Ping"}, {"time": 0, "handler": "Ping", "arg": 1}])");
    auto* once = rig("once")->getComponent<AnimProbe>();
    auto* looped =
        load(R"({"objects": [{"name": "L", "components": [{"type": "Animator", "controller": "looped"},
                                                                     {"type": "AnimProbe"}]}]})")
            ->getComponent<AnimProbe>();
    begin();
    // Becomes 122 frames, up to 1.90625 s: past the event at 1.75 but short of the one at 2.
    run(1.9);
    EXPECT_EQ(once->at, (std::vector<double>{0.5})) << "once, in the frame whose clip time reaches 0.5";
    EXPECT_EQ(once->args, (std::vector<int>{7}));
    EXPECT_EQ(looped->at, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75}))
        << "each loop, the one at 0 on entering too";
    // The event at 0 carries 1 and the other has no argument, which arrives as 0. Four passes
    // start within the run, so there are eight calls.
    EXPECT_EQ(looped->args, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST_F(Animation, AFrameLongerThanTheLoopFiresEveryPassItCrosses) {
    oneClip("c", R"("length": 0.25, "loop": true, "events": [{"time": 0.125, "handler": "Ping"}])");
    auto* probe = rig("c", R"(, "speed": 32)")->getComponent<AnimProbe>();
    begin();
    frames(4, kDt);  // 0.5 s of clip, two passes, in each frame
    // Four frames times two passes. The frame from begin() adds nothing, as it shows time 0 and
    // the event lies at 0.125.
    EXPECT_EQ(probe->at.size(), 8u);
}

// ---- states and transitions ----

struct ConditionCase {
    const char* what;
    const char* when;
    void (*before)(Animator&);  // must not switch
    void (*after)(Animator&);  // must switch
};

void PrintTo(const ConditionCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimationConditions : public Animation, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimationConditions, SwitchTheStateWhenTheyHold) {
    const ConditionCase& c = GetParam();
    controller("c", std::string(R"({"states": [
        {"name": "A", "clip": {"tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]]]}]}},
        {"name": "B", "clip": {"tracks": [{"path": "Body", "property": "position", "keys": [[0, [1, 0, 0]]]}]}}],
      "transitions": [{"from": "A", "to": "B", "when": [)") +
                        c.when + "]}]}");
    Object* r = rig("c");
    auto* anim = r->getComponent<Animator>();
    c.before(*anim);
    begin();
    EXPECT_EQ(anim->stateName(), "A");
    frames(3, kDt);
    EXPECT_EQ(anim->stateName(), "A") << c.what;
    c.after(*anim);
    // One frame has to be enough, for the switch and for the new pose, which is why x is compared
    // exactly.
    frames(1, kDt);
    EXPECT_EQ(anim->stateName(), "B") << c.what;
    EXPECT_EQ(at(r, "Body").transform().localPosition().x, 1)
        << c.what << ": a transition without a duration cuts";
}

// The bounds are strict: 0.5 is not greater than 0.5, and -1 is not less than -1. In the row of
// several conditions the bool alone holds first, which must not be enough.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationConditions,
    ::testing::Values(
        ConditionCase{"bool equals true", R"({"bool": "go", "equals": true})",
                      [](Animator& a) { a.setBool("go", false); },
                      [](Animator& a) { a.setBool("go", true); }},
        ConditionCase{"bool equals false", R"({"bool": "go", "equals": false})",
                      [](Animator& a) { a.setBool("go", true); },
                      [](Animator& a) { a.setBool("go", false); }},
        ConditionCase{"float greater", R"({"float": "v", "greater": 0.5})",
                      [](Animator& a) { a.setFloat("v", 0.5f); },
                      [](Animator& a) { a.setFloat("v", 0.51f); }},
        ConditionCase{"float less", R"({"float": "v", "less": -1})", [](Animator& a) { a.setFloat("v", -1); },
                      [](Animator& a) { a.setFloat("v", -1.5f); }},
        ConditionCase{"all conditions", R"({"bool": "go", "equals": true}, {"float": "v", "greater": 2})",
                      [](Animator& a) { a.setBool("go", true); }, [](Animator& a) { a.setFloat("v", 3); }},
        ConditionCase{"trigger", R"({"trigger": "hit"})", [](Animator&) {},
                      [](Animator& a) { a.setTrigger("hit"); }}));

TEST_F(Animation, ATriggerIsConsumedByItsTransitionAndAnExitTimeWaitsForTheClipsEnd) {
    controller("c", R"({"states": [
        {"name": "A", "clip": {}},
        {"name": "B", "clip": {"length": 0.5}}],
      "transitions": [{"from": "A", "to": "B", "when": [{"trigger": "hit"}]},
                      {"from": "B", "to": "A", "exitTime": true}]})");
    auto* anim = rig("c")->getComponent<Animator>();
    begin();
    anim->setTrigger("hit");
    // Read after setTrigger, so the count already includes that set and must not move when the
    // transition uses the trigger up.
    int sets = anim->setCount();
    frames(1, kDt);
    EXPECT_EQ(anim->stateName(), "B");
    EXPECT_FALSE(anim->getBool("hit")) << "consumed";
    EXPECT_EQ(anim->setCount(), sets) << "consuming is no set by the game";
    // B was entered at time 0 in the frame before. 31 frames bring it to 31/64 s, and the 32nd
    // reaches its length of 0.5 s and lets the exit through.
    run(0.5 - kDt);
    EXPECT_EQ(anim->stateName(), "B") << "the clip has not ended";
    frames(1, kDt);
    EXPECT_EQ(anim->stateName(), "A");
    run(1);
    EXPECT_EQ(anim->stateName(), "A") << "a consumed trigger does not fire again";
}

TEST_F(Animation, AnyStateTransitionsLeaveEveryOtherStateAndTheDefaultIsNamed) {
    controller(
        "c",
        R"({"default": "B", "states": [{"name": "A", "clip": {}}, {"name": "B", "clip": {}}, {"name": "Dead", "clip": {}}],
      "transitions": [{"from": "*", "to": "Dead", "when": [{"trigger": "die"}]},
                      {"from": "Dead", "to": "A", "when": [{"bool": "revive", "equals": true}]}]})");
    auto* anim = rig("c")->getComponent<Animator>();
    begin();
    EXPECT_EQ(anim->stateName(), "B");
    anim->setTrigger("die");
    frames(1, kDt);
    EXPECT_EQ(anim->stateName(), "Dead");
    anim->setBool("revive", true);
    frames(1, kDt);
    EXPECT_EQ(anim->stateName(), "A");
    // Cleared before dying again; if it stayed true, Dead would go on to A and the last check
    // would not be made in Dead.
    anim->setBool("revive", false);
    anim->setTrigger("die");
    frames(1, kDt);
    EXPECT_EQ(anim->stateName(), "Dead");
    anim->setTrigger("die");
    frames(1, kDt);
    // The trigger is still set because no transition used it up.
    EXPECT_TRUE(anim->getBool("die")) << "any state does not re-enter the state it is in";
}

TEST_F(Animation, ACrossfadeBlendsFromThePoseOnScreenAndCanBeInterrupted) {
    controller("c", R"({"states": [
        {"name": "A", "clip": {"tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]]]},
                                          {"path": "Body", "property": "rotation", "keys": [[0, [0, 0, 0]]]}]}},
        {"name": "B", "clip": {"tracks": [{"path": "Body", "property": "position", "keys": [[0, [1, 0, 0]]]},
                                          {"path": "Body", "property": "rotation", "keys": [[0, [0, 90, 0]]]}]}}],
      "transitions": [{"from": "A", "to": "B", "when": [{"bool": "go", "equals": true}], "duration": 0.5},
                      {"from": "B", "to": "A", "when": [{"bool": "go", "equals": false}], "duration": 0.5}]})");
    Object* r = rig("c");
    auto* anim = r->getComponent<Animator>();
    Transform& body = at(r, "Body").transform();
    begin();
    anim->setBool("go", true);
    frames(1, kDt);
    EXPECT_EQ(body.localPosition().x, 0) << "the fade starts from the pose on screen";
    run(0.25);
    // Halfway through the 0.5 s fade, so halfway between 0 and 1, and the turn is at 45 of 90
    // degrees.
    EXPECT_NEAR(body.localPosition().x, 0.5f, 1e-5f);
    // Measured as the angle between the two rotations, because a quaternion and its negative are
    // the same rotation and comparing components could fail.
    EXPECT_NEAR(angle(body.localRotation(), Quat::euler(0, 45, 0)), 0, 0.05f);
    EXPECT_TRUE(anim->crossfading());
    anim->setBool("go", false);  // halfway: back to A from where it is
    frames(1, kDt);
    EXPECT_NEAR(body.localPosition().x, 0.5f, 1e-5f);
    // The fade back starts from 0.5 and again lasts 0.5 s, so its middle is 0.25, not the 0.5 that
    // a fade from B's full pose would give.
    run(0.25);
    EXPECT_NEAR(body.localPosition().x, 0.25f, 1e-5f);
    run(0.25);
    EXPECT_EQ(body.localPosition().x, 0);
    EXPECT_FALSE(anim->crossfading());
}

// ---- the animator ----

TEST_F(Animation, SpeedScalesTheAnimatorAndTheState) {
    // One unit per second at normal speed, so x equals the clip time: at 0.25 s the normal rig
    // reads 0.25 and both double-speed rigs 0.5, whether the factor is on the animator or on the
    // state.
    const char* track =
        R"({"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]})";
    oneClip("c", std::string(R"("tracks": [)") + track + "]");
    controller("fast", std::string(R"({"states": [{"name": "S", "speed": 2, "clip": {"tracks": [)") + track +
                           "]}}]}");
    Object* normal = rig("c");
    Object* quick = rig("c", R"(, "speed": 2)");
    Object* quickState = rig("fast");
    begin();
    run(0.25);
    EXPECT_NEAR(at(normal, "Body").transform().localPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(at(quick, "Body").transform().localPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(at(quickState, "Body").transform().localPosition().x, 0.5f, 1e-5f);
    run(0.25);
    EXPECT_NEAR(at(quick, "Body").transform().localPosition().x, 1, 1e-5f) << "done in half the time";
    EXPECT_NEAR(at(normal, "Body").transform().localPosition().x, 0.5f, 1e-5f);
}

TEST_F(Animation, ADisabledAnimatorHoldsItsPoseAndCarriesOnWhenEnabled) {
    oneClip("c", R"("events": [{"time": 0.75, "handler": "Ping"}],
                   "tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}])");
    Object* r = rig("c");
    auto* anim = r->getComponent<Animator>();
    Transform& body = at(r, "Body").transform();
    begin();
    run(0.5);
    anim->setEnabled(false);
    // 64 frames that would carry a running clip past the event at 0.75 s; the clip time has to
    // stay at exactly 0.5.
    run(1);
    EXPECT_NEAR(body.localPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(anim->stateTime(), 0.5);
    EXPECT_TRUE(r->getComponent<AnimProbe>()->at.empty());
    body.setLocalPosition({9, 0, 0});  // moved by someone else meanwhile
    anim->setEnabled(true);
    // The first frame after enabling writes the held pose over the foreign position and does not
    // advance; 16 more frames then give 0.75 and the event.
    frames(1, kDt);
    EXPECT_NEAR(body.localPosition().x, 0.5f, 1e-5f) << "back at its pose, the time off not counted";
    run(0.25);
    EXPECT_NEAR(body.localPosition().x, 0.75f, 1e-5f);
    EXPECT_EQ(r->getComponent<AnimProbe>()->at.size(), 1u);
}

TEST_F(Animation, AnAnimatorDisabledFromTheStartWritesNothing) {
    oneClip("c", R"("tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]]]}])");
    Object* r = rig("c", R"(, "enabled": false)");
    at(r, "Body").transform().setLocalPosition({3, 0, 0});
    begin();
    run(1);
    EXPECT_EQ(at(r, "Body").transform().localPosition().x, 3);
    r->getComponent<Animator>()->setEnabled(true);
    frames(1, kDt);
    EXPECT_EQ(at(r, "Body").transform().localPosition().x, 0);
}

TEST_F(Animation, PlaysAfterTheFrameUpdatesAndSequencesAndBeforeTheLateUpdates) {
    controller("c", R"({"states": [{"name": "A", "clip": {}},
        {"name": "B", "clip": {"tracks": [{"path": "Body", "property": "position", "keys": [[0, [1, 0, 0]]]}]}}],
      "transitions": [{"from": "A", "to": "B", "when": [{"bool": "go", "equals": true}]}]})");
    // The update case has to come first: its probe waits for engine frame 10, and the count is
    // well past that by the second round.
    for (bool fromSequence : {false, true}) {
        Object* r = rig("c");
        auto* probe = r->addComponent<OrderProbe>();
        probe->anim = r->getComponent<Animator>();
        probe->body = &at(r, "Body");
        probe->fromSequence = fromSequence;
        // Long enough for both: the tenth frame, and the 0.25 s wait, which takes 16 frames.
        frames(30, kDt);
        // Guards the comparison below, which would also hold if both were still 0.
        ASSERT_NE(probe->setFrame, 0u);
        EXPECT_EQ(probe->seenFrame, probe->setFrame) << (fromSequence ? "sequence" : "update");
        destroy(r);
    }
}

TEST_F(Animation, AMissingTargetIsSkippedAndReportedOnceAndADestroyedOneIsFoundAgain) {
    // Two of the three tracks have no target: one names an object that does not exist, the other
    // asks for a colour on Body, which has no component with one. The track on Cab must still
    // play.
    oneClip("c", R"("length": 1, "loop": true,
                   "tracks": [{"path": "Body/Nope", "property": "position", "keys": [[0, [5, 0, 0]]]},
                               {"path": "Body/Cab", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]},
                               {"path": "Body", "property": "alpha", "keys": [[0, 0.5]]}])");
    Object* r = rig("c");
    auto* anim = r->getComponent<Animator>();
    begin();
    run(0.5);
    anim->setEnabled(false);
    anim->setEnabled(true);  // resolves its targets again
    // The first frame after enabling holds the pose at 0.5 s, so the 0.25 s that follow give 0.75.
    frames(1, kDt);
    run(0.25);
    EXPECT_NEAR(at(r, "Body/Cab").transform().localPosition().x, 0.75f, 1e-5f) << "the others still play";
    EXPECT_EQ(Log::count("animator on 'Rig': no object 'Body/Nope' below it (animations/c.json); skipped"),
              1u);
    EXPECT_EQ(Log::count("animator on 'Rig': 'Body' has no component with a colour to animate "
                         "(animations/c.json); skipped"),
              1u);

    destroy(&at(r, "Body/Cab"));
    run(0.25);
    EXPECT_EQ(Log::count("animator on 'Rig': no object 'Body/Cab' below it (animations/c.json); skipped"),
              1u);
    Object* again = Object::create("Cab");
    again->transform().setParent(&at(r, "Body").transform(), false);
    // The clip stood at 1 s, its end and the start of the next pass; 0.125 s on it reads 0.125.
    run(0.125);
    EXPECT_NEAR(again->transform().localPosition().x, 0.125f, 1e-5f)
        << "a new object at the path is animated";
}

TEST_F(Animation, ClipEventsThatNoComponentTakesAreReportedOnce) {
    // Loading works because AnimProbe registers a handler called Ping; only the object lacks a
    // component that takes it. A handler known to no type is refused at load, as the bad-data
    // table shows.
    controller(
        "c",
        R"({"states": [{"name": "S", "clip": {"length": 0.25, "loop": true, "events": [{"time": 0.1, "handler": "Ping"}]}}]})");
    load(R"({"objects": [{"name": "Deaf", "components": [{"type": "Animator", "controller": "c"}]}]})");
    begin();
    run(1);
    EXPECT_EQ(Log::count("animator on 'Deaf': no component takes the event 'Ping' (animations/c.json)"), 1u);
}

TEST_F(Animation, AControllerIsReadOnceAndSharedAndACopyAnimatesItsOwnObjects) {
    oneClip(
        "c",
        R"("tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}])");
    Object* a = rig("c");
    Object* b = rig("c");
    // Spoils the file on disk: the third rig can only load if the controller comes from the copy
    // already in memory.
    std::ofstream(dir / "animations" / "c.json") << "not read again";
    Object* c = rig("c");
    ASSERT_NE(c, nullptr);
    auto shared = a->getComponent<Animator>()->controller.data;
    EXPECT_EQ(b->getComponent<Animator>()->controller.data, shared);
    EXPECT_EQ(c->getComponent<Animator>()->controller.data, shared);
    begin();
    run(0.5);
    // The copy's first frame shows its time 0, so after 16 frames it is 15 frames into the clip:
    // 0.25 - 1/64, or 0.234375.
    Object* copy = instantiate(*a);  // of an animator well into its clip
    auto* copied = copy->getComponent<Animator>();
    EXPECT_EQ(copied->controller.data, shared);
    EXPECT_EQ(copied->controller.name, "c");
    run(0.25);
    EXPECT_NEAR(at(a, "Body").transform().localPosition().x, 0.75f, 1e-5f)
        << "the copy leaves the original's child alone";
    EXPECT_NEAR(at(copy, "Body").transform().localPosition().x, 0.25f - kDt, 1e-5f)
        << "a copy plays from the start";
}

// ---- bad data ----

struct BadController {
    const char* what;
    const char* json;  // null: no file at all
    // A part of the message, enough to tie the error to its cause; indices count from 0, as in
    // "keys[1]" for the second key.
    const char* mustSay;
};

void PrintTo(const BadController& c, std::ostream* os) {
    *os << c.what;
}

class AnimationErrors : public Animation, public ::testing::WithParamInterface<BadController> {};

TEST_P(AnimationErrors, NameTheSceneTheFieldTheControllerFileAndThePlace) {
    const BadController& c = GetParam();
    if (c.json) controller("bad", c.json);
    // A refused scene must leave nothing behind, so the engine has to hold as many objects
    // afterwards as before.
    size_t before = engine->objects().size();
    std::string err = loadError(
        R"({"objects": [{"name": "Fader", "components": [{"type": "Animator", "controller": "bad"}]}]})");
    EXPECT_NE(err.find("scenes/test.json: object 'Fader' component 'Animator' field 'controller'"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("animations/bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.mustSay), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(engine->objects().size(), before);
}

// Joins neighbouring string literals, so the argument has to be a literal; commas inside it do not
// split the macro's arguments. It may hold two tracks, as one row does.
#define STATE_WITH_TRACK(track) R"({"states": [{"name": "S", "clip": {"tracks": [)" track "]}}]}"

// Only the first row passes no JSON, so no file is written for it. In the others the file exists
// and the text must point to the trouble: keys at 0.5 and then 0.2, for example, are reported at
// keys[1], the first one that breaks the order.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationErrors,
    ::testing::Values(
        BadController{"missing file", nullptr, "unknown animation controller 'bad'"},
        BadController{"not JSON", "{\"states\": [", "not valid JSON"},
        BadController{"no states", R"({"states": []})", "\"states\""},
        BadController{"unknown top-level key", R"({"states": [{"name": "S", "clip": {}}], "stats": 1})",
                      "'stats'"},
        BadController{"unknown property",
                      STATE_WITH_TRACK(R"({"property": "colour", "keys": [[0, [1, 1, 1]]]})"),
                      "states[0] ('S') clip tracks[0] field 'property': unknown property 'colour'"},
        BadController{"double slash",
                      STATE_WITH_TRACK(R"({"path": "Body//Cab", "property": "alpha", "keys": [[0, 1]]})"),
                      "field 'path': 'Body//Cab' is no relative path"},
        BadController{"leading slash",
                      STATE_WITH_TRACK(R"({"path": "/Body", "property": "alpha", "keys": [[0, 1]]})"),
                      "field 'path'"},
        BadController{"trailing slash",
                      STATE_WITH_TRACK(R"({"path": "Body/", "property": "alpha", "keys": [[0, 1]]})"),
                      "field 'path'"},
        BadController{"unknown track field",
                      STATE_WITH_TRACK(R"({"property": "alpha", "curve": "ease", "keys": [[0, 1]]})"),
                      "field 'curve': unknown field"},
        BadController{"short vector", STATE_WITH_TRACK(R"({"property": "position", "keys": [[0, [1, 2]]]})"),
                      "keys[0]': expected a vector [x, y, z]"},
        BadController{"active as a number", STATE_WITH_TRACK(R"({"property": "active", "keys": [[0, 1]]})"),
                      "expected a bool value"},
        BadController{"keys out of order",
                      STATE_WITH_TRACK(R"({"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]})"),
                      "keys[1]': key times must increase"},
        BadController{
            "component on a position",
            STATE_WITH_TRACK(R"({"property": "position", "component": "Image", "keys": [[0, [0, 0, 0]]]})"),
            "field 'component'"},
        BadController{
            "two tracks on one value",
            STATE_WITH_TRACK(
                R"({"property": "alpha", "keys": [[0, 1]]}, {"property": "alpha", "keys": [[0, 0]]})"),
            "tracks[1]: another track of the clip animates the same value"},
        BadController{
            "unknown handler",
            R"({"states": [{"name": "S", "clip": {"events": [{"time": 0, "handler": "Explode"}]}}]})",
            "no component has a handler 'Explode'"},
        BadController{
            "event past the end",
            R"({"states": [{"name": "S", "clip": {"length": 1, "events": [{"time": 2, "handler": "Ping"}]}}]})",
            "past the clip's length"},
        BadController{"loop without a length", R"({"states": [{"name": "S", "clip": {"loop": true}}]})",
                      "a looping clip needs a length"},
        BadController{"state used twice",
                      R"({"states": [{"name": "S", "clip": {}}, {"name": "S", "clip": {}}]})",
                      "states[1] field 'name': the state name 'S' is used twice"},
        BadController{"unknown default", R"({"default": "T", "states": [{"name": "S", "clip": {}}]})",
                      "field 'default'"},
        BadController{
            "transition to nowhere",
            R"({"states": [{"name": "S", "clip": {}}], "transitions": [{"from": "S", "to": "T", "exitTime": true}]})",
            "transitions[0] field 'to': 'T' names no state"},
        BadController{"transition that always fires",
                      R"({"states": [{"name": "S", "clip": {}}], "transitions": [{"from": "*", "to": "S"}]})",
                      "needs a condition or an exit time"},
        BadController{
            "float condition without a bound",
            R"({"states": [{"name": "S", "clip": {}}], "transitions": [{"from": "S", "to": "S", "when": [{"float": "v"}]}]})",
            "transitions[0] when[0]: a float condition needs one of"},
        BadController{
            "condition of two kinds",
            R"({"states": [{"name": "S", "clip": {}}], "transitions": [{"from": "S", "to": "S", "when": [{"bool": "a", "trigger": "b", "equals": true}]}]})",
            "exactly one"}));

#undef STATE_WITH_TRACK

// "../fader" would point outside the animations folder. The message is about the form of the name,
// unlike the one for a name with no file.
TEST_F(Animation, AControllerNameIsNoPath) {
    std::string err = loadError(
        R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": "../fader"}]}]})");
    EXPECT_NE(err.find("field 'controller': expected the name of a controller"), std::string::npos) << err;
}

// ---- the game's controllers ----

class GameAnimations : public test::EngineFixture {
  protected:
    void begin() { frames(1, kDt); }
    void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

class Fader : public GameAnimations {
  protected:
    void SetUp() override {
        GameAnimations::SetUp();
        auto roots = build(R"({"objects": [{"prefab": "fader"}]})");
        // A fatal failure here keeps the test body from running, so the pointers below are set
        // whenever a test uses them.
        ASSERT_EQ(roots.size(), 1u);
        Object* root = roots[0];
        fade = root->getComponent<QuonFade>();
        black = &root->transform().find("Black")->object();
        image = black->getComponent<Image>();
        begin();
    }
    // The darkest the screen got over `seconds`.
    float darkest(double seconds) {
        float a = 0;
        for (int i = 0; i < std::lround(seconds / kDt); ++i) {
            frames(1, kDt);
            // An inactive image draws nothing, whatever its alpha, and so does not count as dark.
            if (black->activeSelf()) a = std::max(a, image->color.a);
        }
        return a;
    }

    QuonFade* fade = nullptr;
    Object* black = nullptr;
    Image* image = nullptr;
};

TEST_F(Fader, FadesToBlackAndBackAndHidesTheImageWhenClear) {
    EXPECT_FALSE(black->activeSelf());
    EXPECT_EQ(image->color.a, 0);
    fade->FadeIn();
    // 0.2 s is in the middle of the fade, so the alpha must lie between 0.3 and 0.7; 0.5 s after
    // FadeIn it has to be exactly 1.
    run(0.2);
    EXPECT_TRUE(black->activeSelf());
    EXPECT_GT(image->color.a, 0.3f) << "a fade, not a cut";
    EXPECT_LT(image->color.a, 0.7f);
    run(0.3);
    EXPECT_EQ(image->color.a, 1);
    EXPECT_EQ(image->color.r + image->color.g + image->color.b, 0);
    fade->FadeOut();
    run(0.2);
    EXPECT_TRUE(black->activeSelf()) << "still fading";
    EXPECT_GT(image->color.a, 0.3f);
    run(0.3);
    EXPECT_EQ(image->color.a, 0);
    EXPECT_FALSE(black->activeSelf());
}

TEST_F(Fader, AFadeInAtOnceFollowedByAFadeOutDipsToBlackAndBack) {
    fade->FadeIn();
    // Asked for in the same frame, before the first request has played: the screen must still
    // reach full black before it clears again.
    fade->FadeOut();
    EXPECT_EQ(darkest(1.0), 1);
    EXPECT_EQ(image->color.a, 0);
    EXPECT_FALSE(black->activeSelf());
}

TEST_F(Fader, RepeatedFadeInsWhileBlackDoNotDipAgainOnceClear) {
    fade->FadeIn();
    run(0.5);
    fade->FadeIn();  // the respawn after a revive asks twice
    run(0.5);
    // If the second FadeIn were left waiting, the screen would go dark again after this; the 2 s
    // watch at the end would catch it.
    fade->FadeOut();
    run(0.5);
    EXPECT_FALSE(black->activeSelf());
    EXPECT_EQ(darkest(2), 0);
}

TEST_F(GameAnimations, AWreckedTruckRollsOntoItsRoofAndRightsItself) {
    auto roots = build(R"({"objects": [{"name": "player", "position": [0, 0.614, 40],
        "children": [{"prefab": "truck", "name": "Truck0", "active": true, "position": [0.25, 0, 0]}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    Object* truck = &roots[0]->transform().find("Truck0")->object();
    auto* anim = truck->getComponent<Animator>();
    ASSERT_FALSE(anim->enabled()) << "off until a wreck";
    begin();
    run(1);
    EXPECT_EQ(truck->transform().localPosition(), (Vec3{0.25f, 0, 0})) << "nothing moves before the wreck";
    anim->setEnabled(true);
    run(0.5);
    EXPECT_EQ(truck->transform().localPosition(), (Vec3{0.25f, 0, 0})) << "nor while idle";

    anim->setBool("rotatet", true);
    run(0.5);
    float midRoll = truck->transform().localEulerAngles().z;
    EXPECT_GT(midRoll, 45);
    EXPECT_LT(midRoll, 135);
    run(0.75);
    // The angle between the rotations avoids Euler readings, since a half turn can be written in
    // more than one way.
    EXPECT_NEAR(angle(truck->transform().localRotation(), Quat::euler(0, 0, 180)), 0, 0.1f);
    EXPECT_NEAR(truck->transform().localPosition().y, 1.3f, 1e-4f) << "lifted: the cab stays above the road";

    anim->setBool("rotatet", false);
    run(1);
    EXPECT_NEAR(angle(truck->transform().localRotation(), Quat::identity()), 0, 0.1f);
    EXPECT_NEAR(truck->transform().localPosition().y, 0, 1e-4f);
}

// The whole game: a wreck on the last life rolls the selected truck; the revive offer rights it.
class WreckInStage : public test::GameRun {};

TEST_F(WreckInStage, TheLastLifeRollsThePlayersTruckAndTheOfferRightsIt) {
    start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
    Object* car = find("player");
    // Clears the road of the placed enemies and coins, so the mine spawned below is what wrecks
    // the truck.
    std::vector<Object*> placed;
    for (const char* tag : {"enemy", "coin"}) {
        findAllWithTag(tag, placed);
        for (Object* o : placed)
            destroy(o);
    }
    frames(200);
    Object* truck = findByPath("player/Truck0");
    ASSERT_TRUE(truck->activeInHierarchy());
    EXPECT_FALSE(truck->getComponent<Animator>()->enabled());
    EXPECT_EQ(truck->transform().localRotation(), Quat::identity());

    auto* pc = car->getComponent<playerControler>();
    pc->speed = 40;
    Vec3 p = car->transform().position();
    // The Ref turns null when its object is destroyed, which is how the loop below learns of the
    // hit. The mine is put 12 ahead at the player's own x, so that the truck drives into it.
    Ref<Object> mine = &spawn("hazard", {p.x, 0, p.z + 12})->transform().find("Hazard")->object();
    // Stops at the hit or after 120 frames, 2 s, so a miss ends in the assertion and not in an
    // endless loop.
    for (int i = 0; i < 120 && mine; ++i)
        frames(1);
    ASSERT_FALSE(mine) << "wrecked";
    EXPECT_TRUE(truck->getComponent<Animator>()->enabled());
    frames(60);
    EXPECT_NEAR(angle(truck->transform().localRotation(), Quat::euler(0, 0, 180)), 0, 2);
    // 180 frames after the wreck in all: 120 until the offer and 60 for the truck to turn back.
    frames(60 + 60);  // the offer shows 2 s after the wreck
    EXPECT_TRUE(findByPath("Canvas/WatchVideoToRevive")->activeInHierarchy());
    EXPECT_NEAR(angle(truck->transform().localRotation(), Quat::identity()), 0, 0.1f);
}

}  // namespace

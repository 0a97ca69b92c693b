// Clip players: a clip of a controller file played straight, looping or held at its end, restarted on
// request, with its events, and a missing clip that changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "platform/anim/clip_player.h"
#include "platform/loop/time.h"
#include "platform/object/object.h"
#include "platform/scene/registry.h"

using namespace zv;

namespace {

// Takes clip events: the game time of every call.
class ClipProbe : public Component {
  public:
    // The tests read only its size, as the count of events fired so far. Nothing clears it, so the
    // count adds up over a whole test.
    std::vector<double> at;
    void Step() { at.push_back(Time::time()); }
};

}  // namespace

// Binds the string "Step" to the method. The event in the "Bob" clip names its handler by that
// same string, so the two must stay equal.
ZV_COMPONENT(ClipProbe) {
    t.handler("Step", &ClipProbe::Step);
}

namespace {

// 0.25 s is exactly 16 frames and 0.5 s exactly 32, with no rounding error building up in the sum.
constexpr double kDt = 1.0 / 64;  // exact in binary: clip times land on key times

// Two clips: "Slide" moves Body from x 0 to 1 in 0.5 s and holds; "Bob" raises it 0 → 1 → 0 over
// 0.5 s, looping, with an event at its start.
constexpr const char* kClips = R"({"default": "Slide", "states": [
  {"name": "Slide", "clip": {"tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [1, 0, 0]]]}]}},
  {"name": "Bob", "clip": {"length": 0.5, "loop": true,
    "tracks": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [0.25, [0, 1, 0]], [0.5, [0, 0, 0]]]}],
    "events": [{"time": 0, "handler": "Step"}]}}]})";

class ClipPlayerTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The process id and the test's name keep test processes that run side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("zv-clips-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "animations");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before rig() loads a scene that names it.
        std::ofstream(dir / "animations" / "walker.json") << kClips;
    }
    void TearDown() override {
        // The engine is taken down first, while its content folder still exists; the folder goes
        // last.
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // "Rig" with the player (its fields from `fields`) and a probe, and its child "Body".
    void rig(const std::string& fields) {
        // The fields are spliced in after "clips": passing "speed": 2 gives {"type": "ClipPlayer",
        // "clips": "walker", "speed": 2}. With no fields the comma is left out too, since a
        // trailing comma is not valid JSON.
        std::string json = R"({"objects": [{"name": "Rig", "components": [
            {"type": "ClipPlayer", "clips": "walker")" +
                           (fields.empty() ? "" : ", " + fields) + R"(}, {"type": "ClipProbe"}],
            "children": [{"name": "Body"}]}]})";
        std::vector<Object*> roots;
        std::string err;
        ASSERT_TRUE(loadSceneText(json, "test.json", dir.string(), roots, err)) << err;
        root = roots[0];
        player = root->getComponent<ClipPlayer>();
        probe = root->getComponent<ClipProbe>();
    }
    Vec3 body() { return root->transform().find("Body")->localPosition(); }
    // Turns seconds into whole frames: 0.375 s is 24 frames.
    void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }

    std::filesystem::path dir;
    Object* root = nullptr;
    ClipPlayer* player = nullptr;
    ClipProbe* probe = nullptr;
};

struct PlayCase {
    const char* what;
    const char* fields;
    double seconds;  // after the first frame, which shows the start
    Vec3 expected;
    bool playing;
};
class ClipPlayback : public ClipPlayerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(ClipPlayback, PlaysTheClipItIsGivenFromItsStart) {
    const PlayCase& c = GetParam();
    rig(c.fields);
    // This frame shows the clip at time 0, so the seconds that follow equal the clip's time at
    // speed 1.
    frames(1, kDt);
    run(c.seconds);
    Vec3 b = body();
    EXPECT_NEAR(b.x, c.expected.x, 1e-5) << c.what;
    EXPECT_NEAR(b.y, c.expected.y, 1e-5) << c.what;
    EXPECT_EQ(player->isPlaying(), c.playing) << c.what;
}
// The expected poses follow from the keys. Bob at 0.75 s has wrapped to 0.75 - 0.5 = 0.25 s, its
// peak; Slide at double speed reaches 0.25 s of clip after 0.125 s, so x is 0.5; 2 s is well past
// Slide's end at 0.5 s, so it rests at x 1 and no longer plays.
INSTANTIATE_TEST_SUITE_P(
    Clips, ClipPlayback,
    ::testing::Values(PlayCase{"the default clip half way", "", 0.25, {0.5f, 0, 0}, true},
                      PlayCase{"held at its last pose, then done", "", 2, {1, 0, 0}, false},
                      PlayCase{"a named clip at its peak", R"("clip": "Bob")", 0.25, {0, 1, 0}, true},
                      PlayCase{"a loop goes round again", R"("clip": "Bob")", 0.75, {0, 1, 0}, true},
                      PlayCase{"twice the speed", R"("speed": 2)", 0.125, {0.5f, 0, 0}, true},
                      PlayCase{
                          "not played automatically", R"("playAutomatically": false)", 1, {0, 0, 0}, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ClipPlayerTest, PlayRestartsFromTheStartAndStopKeepsThePose) {
    rig("");
    frames(1, kDt);
    run(0.375);
    EXPECT_NEAR(body().x, 0.75f, 1e-5);
    player->play();
    // The frame after play() must show time 0, not one step in: a step would already put x at
    // 0.03125.
    frames(1, kDt);
    EXPECT_NEAR(body().x, 0, 1e-5) << "a restart shows the clip's first pose";
    run(0.25);
    EXPECT_NEAR(body().x, 0.5f, 1e-5);
    player->stop();
    // Slide stood at 0.25 s when stopped; had it gone on, this run would have taken it to x 1.
    run(0.25);
    EXPECT_NEAR(body().x, 0.5f, 1e-5) << "stopped where it was";
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, AClipThatIsNotThereChangesNothing) {
    rig(R"("clip": "Bob")");
    frames(1, kDt);
    run(0.125);
    // Bob is at 0.125 s here, half way up. Had the failed call stopped or restarted it, y would be
    // 0.5 or less after the next 0.125 s instead of 1.
    EXPECT_FALSE(player->playNamed("Run"));
    EXPECT_EQ(player->playingClip(), "Bob");
    run(0.125);
    EXPECT_NEAR(body().y, 1, 1e-5) << "the clip playing goes on";
}

TEST_F(ClipPlayerTest, EventsFireAtEachStartOfALoopAndOfARestart) {
    rig(R"("clip": "Bob")");
    frames(1, kDt);
    // The first frame fires the start at 0 and the 64 frames here fire the other two. The last
    // frame lands exactly on 1.0 s, which is why the third start is already counted.
    run(1.0);  // loops start at 0, 0.5 and 1.0 s
    ASSERT_EQ(probe->at.size(), 3u);
    player->playNamed("Bob");
    frames(1, kDt);
    EXPECT_EQ(probe->at.size(), 4u) << "a restart fires its start again";
}

TEST_F(ClipPlayerTest, SwitchedOffItHoldsAndOnAgainItPlaysAutomaticallyFromTheStart) {
    rig("");
    frames(1, kDt);
    run(0.25);
    root->setActive(false);
    // Twice the clip's length: a player still running would have reached x 1.
    run(1);
    EXPECT_NEAR(body().x, 0.5f, 1e-5) << "no playback while off";
    root->setActive(true);
    // Switching on starts the clip over rather than resuming at 0.25 s, where x would be 0.5 or
    // more.
    frames(1, kDt);
    EXPECT_NEAR(body().x, 0, 1e-5);
    EXPECT_TRUE(player->isPlaying());
}

}  // namespace

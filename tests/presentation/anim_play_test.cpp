// The garage's walkers: each finds its target its own way, walks to it at its speed and stops there,
// waves while it goes, plays its walking clip on request, and the short-lived one removes itself.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "platform/anim/clip_player.h"
#include "platform/render/visuals.h"
#include "platform/services/log.h"
#include "presentation/AnimPlay.h"
#include "presentation/AnimPlay1.h"
#include "presentation/AnimPlay2.h"

using namespace zv;

namespace {

// A walker at the origin with the garage's walk clips, walking at 4 m/s, and two marks 3 m away:
// "Target" (by name) and one tagged "target". `extra` goes inside the walker's component.
std::string scene(const char* type, const std::string& extra, bool marks = true) {
    std::string s = R"({"objects": [{"name": "Walker", "components": [
        {"type": "ClipPlayer", "clips": "garage_walk", "playAutomatically": false},
        {"type": "Animator", "controller": "garage_mechanic"},
        {"type": ")" +
                    std::string(type) + R"(", "speed": 4)" + extra + R"(}],
        "children": [{"name": "Body"}, {"name": "LegL"}, {"name": "LegR"}, {"name": "Arm"}]})";
    if (marks)
        s +=
            R"(, {"name": "Target", "position": [0, 0, 3]}, {"name": "Mark", "tag": "target", "position": [3, 0, 0]})";
    return s + "]}";
}

struct WalkCase {
    const char* type;
    std::string extra;
    Vec3 goal;  // where it ends up
};
class AnimPlayers : public test::EngineFixture {};
class Walkers : public AnimPlayers, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walkers, WalkToTheirTargetAtTheirSpeedAndStopThere) {
    const WalkCase& c = GetParam();
    build(scene(c.type, c.extra));
    Transform& w = findByPath("Walker")->transform();
    frames(30);  // 0.5 s at 4 m/s: the first frame looks up and already steps
    EXPECT_NEAR(w.position().length(), 2, 0.05) << c.type;
    EXPECT_NEAR((w.position() - c.goal).length(), 1, 0.05) << c.type << ": straight at its target";
    frames(45);  // before the short-lived one's 2 s are up
    EXPECT_NEAR((w.position() - c.goal).length(), 0, 1e-4) << c.type << ": there, no overshoot";
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, Walkers,
    ::testing::Values(WalkCase{"AnimPlay", R"(, "move": true)", {0, 0, 3}},
                      WalkCase{"AnimPlay1", R"(, "move": true)", {3, 0, 0}},
                      WalkCase{"AnimPlay2", R"(, "move": true, "target": "@Target")", {0, 0, 3}}),
    [](const auto& info) { return std::string(info.param.type); });

TEST_F(AnimPlayers, AWalkerWithNoTargetOrNotToldToMoveStaysWhereItIs) {
    for (const char* type : {"AnimPlay", "AnimPlay1", "AnimPlay2"}) {
        engine->destroyEverything();
        build(scene(type, R"(, "move": true)", false));
        frames(30);
        EXPECT_EQ(findByPath("Walker")->transform().position(), (Vec3{0, 0, 0}))
            << type << " without a target";
        engine->destroyEverything();
        build(scene(type, ""));
        frames(30);
        EXPECT_EQ(findByPath("Walker")->transform().position(), (Vec3{0, 0, 0})) << type << " not moving";
    }
}

TEST_F(AnimPlayers, TheMechanicWavesOnlyWhileHeWalksAndTheWaveStartsHisWalkingClip) {
    build(scene("AnimPlay", ""));
    Object* w = findByPath("Walker");
    auto* anim = w->getComponent<Animator>();
    auto* clip = w->getComponent<ClipPlayer>();
    frames(10);
    EXPECT_FALSE(anim->getBool("isWaving"));
    EXPECT_FALSE(clip->isPlaying()) << "standing: no walking clip";
    w->getComponent<AnimPlay>()->move = true;
    frames(10);
    EXPECT_TRUE(anim->getBool("isWaving"));
    EXPECT_EQ(anim->stateName(), "Wave");
    EXPECT_TRUE(clip->isPlaying()) << "the wave's event called walking";
    EXPECT_EQ(clip->playingClip(), "Walk");
}

TEST_F(AnimPlayers, WalkingPlaysTheClipAndWithoutAClipPlayerDoesNothing) {
    build(scene("AnimPlay1", ""));
    Object* w = findByPath("Walker");
    frames(1);
    w->getComponent<AnimPlay1>()->walking();
    frames(1);
    EXPECT_TRUE(w->getComponent<ClipPlayer>()->isPlaying());
    EXPECT_EQ(Log::count("target find ho rha ha"), 1u);
    destroy(w->getComponent<ClipPlayer>());
    frames(1);
    w->getComponent<AnimPlay1>()->anim = nullptr;
    w->getComponent<AnimPlay1>()->walking();  // no clip player: nothing to play, no crash
    frames(1);
}

TEST_F(AnimPlayers, TheShortLivedWalkerRemovesItselfTwoSecondsAfterItStarts) {
    build(scene("AnimPlay2", R"(, "move": true, "target": "@Target")"));
    frames(115);  // its start is in the first frame: 1.9 s later
    EXPECT_NE(findByPath("Walker"), nullptr);
    frames(10);
    EXPECT_EQ(findByPath("Walker"), nullptr);
    EXPECT_NE(findByPath("Target"), nullptr) << "only its own object";
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/fixture.h"
#include "platform/fx/particle_system.h"
#include "platform/object/object.h"
#include "platform/render/particles.h"

using namespace zv;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class ParticleSystemTest : public zv::test::EngineFixture {
  protected:
    // An emitter built from scene data, as the prefabs build theirs.
    ParticleSystem* emitter(const std::string& fields, Vec3 at = {}) {
        auto roots = build(R"({"objects": [{"name": "Fx", "position": [)" + std::to_string(at.x) + "," +
                           std::to_string(at.y) + "," + std::to_string(at.z) +
                           R"(], "components": [{"type": "ParticleSystem")" + (fields.empty() ? "" : ", ") +
                           fields + "}]}]}");
        return roots.empty() ? nullptr : roots[0]->getComponent<ParticleSystem>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(kFrame);
    }
};

struct EmissionCase {
    const char* name;
    const char* fields;
    int frames;  // of 1/60 s
    int live;
};

class ParticleEmission : public ParticleSystemTest, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(ParticleEmission, LiveCountFollowsRateBurstsLifetimeAndPool) {
    const EmissionCase& c = GetParam();
    ParticleSystem* ps = emitter(c.fields);
    ASSERT_NE(ps, nullptr);
    frames(c.frames);
    EXPECT_EQ(ps->liveCount(), c.live);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleEmission,
    ::testing::Values(
        // 30 a second for 1 s, all still alive.
        EmissionCase{"Rate", R"("rate": 30, "lifetime": 5, "maxParticles": 100)", 60, 30},
        // Lives of 0.5 s at 30 a second: about 15 alive at any time once it runs.
        EmissionCase{"RateAgainstLifetime", R"("rate": 30, "lifetime": 0.5, "maxParticles": 100)", 120, 15},
        // A burst at the start of each 1 s cycle and nothing between.
        EmissionCase{"BurstFirstCycle", R"("rate": 0, "burst": 7, "lifetime": 5, "maxParticles": 100)", 30,
                     7},
        EmissionCase{"BurstSecondCycle", R"("rate": 0, "burst": 7, "lifetime": 5, "maxParticles": 100)", 62,
                     14},
        // Burst particles of 0.25 s are gone before the next cycle.
        EmissionCase{"BurstDiesOut", R"("rate": 0, "burst": 7, "lifetime": 0.25, "maxParticles": 100)", 30,
                     0},
        // The pool is the cap.
        EmissionCase{"PoolCap", R"("rate": 0, "burst": 50, "lifetime": 5, "maxParticles": 16)", 5, 16},
        // A one-shot of 0.5 s at 20 a second emits 10 and stops; they run out their lives.
        EmissionCase{"OneShot", R"("looping": false, "duration": 0.5, "rate": 20, "lifetime": 5)", 90, 10},
        EmissionCase{"OneShotEnds", R"("looping": false, "duration": 0.5, "rate": 20, "lifetime": 0.2)", 90,
                     0},
        // Not playing on awake: nothing until told.
        EmissionCase{"NoPlayOnAwake", R"("playOnAwake": false, "rate": 30, "burst": 5)", 60, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, ParticlesFlyAtTheirSpeedAlongTheEmitterAndFall) {
    ParticleSystem* ps =
        emitter(R"("rate": 0, "burst": 1, "speed": 10, "spread": 0, "direction": [0, 0, 1], "gravity": 0)",
                {1, 2, 3});
    frames(1);  // born in this frame's update, at the emitter
    ASSERT_EQ(ps->liveCount(), 1);
    Vec3 p0 = ps->worldPosition(0);
    EXPECT_NEAR(p0.x, 1, 1e-4f);
    EXPECT_NEAR(p0.z, 3, 1e-4f);
    frames(30);  // 0.5 s at 10 m/s along +z
    Vec3 p = ps->worldPosition(0);
    EXPECT_NEAR(p.z, 3 + 5, 1e-3f);
    EXPECT_NEAR(p.y, 2, 1e-4f);

    ParticleSystem* heavy = emitter(
        R"("rate": 0, "burst": 1, "speed": 0, "spread": 0, "gravity": 10, "lifetime": 5)", {0, 10, 0});
    frames(1);
    const float y0 = heavy->worldPosition(0).y;
    frames(60);
    EXPECT_LT(heavy->worldPosition(0).y, y0 - 4);  // about 5 m in 1 s from rest
    EXPECT_GT(heavy->worldPosition(0).y, y0 - 6);
}

TEST_F(ParticleSystemTest, ParticlesAreBornAtTheOffsetTurnedWithTheEmitter) {
    // Turned +90 degrees about y, the emitter's +x is the world's -z: a point 2 m along it and 1 m up.
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        auto roots =
            build(std::string(R"({"objects": [{"name": "Fx", "position": [1, 2, 3], "rotation": [0, 90, 0],
            "components": [{"type": "ParticleSystem", "rate": 0, "burst": 1, "speed": 0, "lifetime": 5,
                            "offset": [2, 1, 0], "worldSpace": )") +
                  (world ? "true" : "false") + "}]}]}");
        ASSERT_EQ(roots.size(), 1u);
        ParticleSystem* ps = roots[0]->getComponent<ParticleSystem>();
        frames(1);
        ASSERT_EQ(ps->liveCount(), 1);
        const Vec3 p = ps->worldPosition(0);
        EXPECT_NEAR(p.x, 1, 1e-4f);
        EXPECT_NEAR(p.y, 3, 1e-4f);
        EXPECT_NEAR(p.z, 1, 1e-4f);
        zv::destroy(&ps->object());
        frames(1);
    }
}

TEST_F(ParticleSystemTest, SpreadKeepsEveryDirectionInsideTheCone) {
    ParticleSystem* ps = emitter(
        R"("rate": 0, "burst": 200, "maxParticles": 200, "speed": 1, "spread": 20, "direction": [1, 0, 0], "lifetime": 5)");
    frames(1);
    ASSERT_EQ(ps->liveCount(), 200);
    float widest = 0;
    for (int i = 0; i < ps->liveCount(); ++i) {
        Vec3 v = ps->particle(i).velocity.normalized();
        widest = std::max(widest, std::acos(std::clamp(v.x, -1.0f, 1.0f)) * 180 / 3.14159265f);
    }
    EXPECT_LE(widest, 20.01f);
    EXPECT_GT(widest, 12);  // and it does spread
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesRideWithIt) {
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        ParticleSystem* ps =
            emitter(std::string(R"("rate": 0, "burst": 1, "speed": 0, "lifetime": 5, "worldSpace": )") +
                    (world ? "true" : "false"));
        frames(1);
        ps->transform().setPosition({0, 0, 20});
        frames(1);
        EXPECT_NEAR(ps->worldPosition(0).z, world ? 0 : 20, 1e-4f);
        zv::destroy(&ps->object());
        frames(1);
    }
}

TEST_F(ParticleSystemTest, SizeAndColourGoFromBirthToDeathOverLife) {
    ParticleSystem* ps = emitter(
        R"("rate": 0, "burst": 1, "speed": 0, "lifetime": 1, "startSize": 0.2, "endSize": 1.0,
           "color": [1, 1, 0, 1], "endColor": [1, 0, 0, 0])");
    frames(1);  // born with an age of 0
    EXPECT_NEAR(ps->size(0), 0.2f, 1e-4f);
    frames(30);  // half its life
    EXPECT_NEAR(ps->size(0), 0.6f, 1e-3f);
    Color c = ps->colorOf(0);
    EXPECT_NEAR(c.g, 0.5f, 1e-3f);
    EXPECT_NEAR(c.a, 0.5f, 1e-3f);
    EXPECT_EQ(c.r, 1);
}

TEST_F(ParticleSystemTest, StopLetsTheLiveOnesDieOutAndPlayStartsAgainWithItsBurst) {
    ParticleSystem* ps = emitter(R"("rate": 60, "burst": 5, "lifetime": 0.5, "maxParticles": 100)");
    frames(20);
    ASSERT_GT(ps->liveCount(), 5);
    ps->stop();
    const int before = ps->liveCount();
    frames(1);
    EXPECT_LE(ps->liveCount(), before);  // nothing new
    EXPECT_TRUE(ps->isAlive());
    frames(40);
    EXPECT_EQ(ps->liveCount(), 0);
    EXPECT_FALSE(ps->isAlive());
    ps->play();
    frames(1);
    EXPECT_EQ(ps->liveCount(), 5 + 1);  // the burst and one frame's worth at 60 a second
}

TEST_F(ParticleSystemTest, ADeactivatedEmitterIsEmptyAndStartsAfreshWhenActivated) {
    ParticleSystem* ps = emitter(R"("looping": false, "rate": 0, "burst": 3, "lifetime": 5)");
    frames(10);
    ASSERT_EQ(ps->liveCount(), 3);
    ps->object().setActive(false);
    EXPECT_EQ(ps->liveCount(), 0);
    ps->object().setActive(true);  // a pooled explosion handed out again
    frames(1);
    EXPECT_EQ(ps->liveCount(), 3);
}

TEST_F(ParticleSystemTest, ThePoolIsMadeOnceAndEmittingReusesIt) {
    ParticleSystem* ps = emitter(R"("rate": 600, "lifetime": 0.1, "maxParticles": 32)");
    frames(10);
    const ParticleSystem::Particle* first = &ps->particle(0);
    frames(120);
    EXPECT_EQ(&ps->particle(0), first);  // same storage: no particle was allocated after the start
    EXPECT_LE(ps->liveCount(), 32);
}

TEST_F(ParticleSystemTest, BatchesHoldEveryLiveParticleOfAMaterialAsQuadsFacingTheCamera) {
    emitter(R"("rate": 0, "burst": 3, "speed": 0, "startSize": 2, "endSize": 2, "lifetime": 5)", {0, 0, 10});
    emitter(R"("rate": 0, "burst": 4, "speed": 0, "lifetime": 5)", {5, 0, 10});
    emitter(R"("rate": 0, "burst": 2, "speed": 0, "lifetime": 5, "additive": false)", {-5, 0, 10});
    ParticleSystem* off = emitter(R"("rate": 0, "burst": 9, "speed": 0, "lifetime": 5)");
    frames(1);
    off->object().setActive(false);
    ParticleBatches b;
    b.build(Vec3::right(), Vec3::up());
    EXPECT_EQ(b.quads(ParticleMaterial::Additive), 3 + 4);
    EXPECT_EQ(b.quads(ParticleMaterial::Blended), 2);
    // The first quad: 2 m across, centred on its particle, in the plane the camera's axes span.
    const auto& v = b.vertices(ParticleMaterial::Additive);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].z, 10);
        lo = std::min(lo, v[i].x);
        hi = std::max(hi, v[i].x);
    }
    EXPECT_FLOAT_EQ(lo, -1);
    EXPECT_FLOAT_EQ(hi, 1);
    // A camera turned to look along +x: the quads turn with it.
    b.build(-Vec3::forward(), Vec3::up());
    EXPECT_FLOAT_EQ(b.vertices(ParticleMaterial::Additive)[0].x, 0);
    EXPECT_NE(b.vertices(ParticleMaterial::Additive)[0].z, 10);
}

}  // namespace

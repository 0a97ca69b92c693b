// Gun mounts that turn to the enemy: only while it is in front within reach, leading it as it moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/MountAim.h"
#include "common/fixture.h"
#include "platform/object/object.h"

using namespace zv;

namespace {

struct AimCase {
    const char* name;
    Vec3 enemy;  // world position of the enemy's origin; the truck is at the origin facing +z
    bool aims;
};

class MountAiming : public test::EngineFixture, public ::testing::WithParamInterface<AimCase> {
  protected:
    void scene(Vec3 enemy) {
        build(
            R"({"objects": [
            {"name": "Truck", "children": [
                {"name": "Gun", "position": [-0.9, 1.6, 3], "rotation": [2, 0, 0],
                 "components": [{"type": "MountAim"}]}]},
            {"name": "Enemy", "tag": "enemy_hehe", "position": [)" +
            std::to_string(enemy.x) + "," + std::to_string(enemy.y) + "," + std::to_string(enemy.z) +
            R"(], "components": [{"type": "BoxCollider", "center": [0, 0.4, 0], "size": [1.9, 1.3, 4.7]}]}]})");
        gun = findByPath("Truck/Gun");
    }
    Object* gun = nullptr;
};

TEST_P(MountAiming, TurnsToTheEnemyOnlyInFrontAndWithinReach) {
    const AimCase& c = GetParam();
    scene(c.enemy);
    frames(60);  // a second: time enough to turn all the way
    Vec3 to = (c.enemy + Vec3{0, 0.4f, 0}) - gun->transform().position();
    float off =
        std::acos(std::clamp(dot(gun->transform().forward(), to.normalized()), -1.0f, 1.0f)) * 57.2958f;
    if (c.aims) {
        EXPECT_LT(off, 0.5f) << "pointing at the body's middle";
    } else {
        // Back at its own pose: straight ahead, 2 degrees down.
        Vec3 f = gun->transform().forward();
        EXPECT_NEAR(f.x, 0, 1e-3f);
        EXPECT_NEAR(f.y, -std::sin(2 / 57.2958f), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MountAiming,
                         ::testing::Values(AimCase{"OneLaneOverAhead", {3.3f, 0.3f, 40}, true},
                                           AimCase{"SameLaneClose", {0, 0.3f, 12}, true},
                                           AimCase{"OneLaneOverFarAhead", {3.3f, 0.3f, 85}, true},
                                           AimCase{"BeyondReach", {0, 0.3f, 120}, false},
                                           AimCase{"AlongsideOutsideTheCone", {3.3f, 0.3f, 4}, false},
                                           AimCase{"Behind", {0, 0.3f, -30}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MountAiming, LeadsAnEnemyThatMovesAcross) {
    scene({3.3f, 0.3f, 40});
    Object* enemy = find("Enemy");
    for (int i = 0; i < 60; ++i) {
        enemy->transform().translate({-0.1f, 0, 0}, Space::World);  // 6 m/s toward the truck's lane
        frames(1);
    }
    // Rounds at 100 m/s take about 0.4 s to get there: the aim is about 2.4 m left of where it is now.
    Vec3 at = enemy->transform().position() + Vec3{0, 0.4f, 0};
    Vec3 from = gun->transform().position();
    Vec3 f = gun->transform().forward();
    float t = (at.z - from.z) / f.z;
    float crossX = from.x + f.x * t;
    EXPECT_LT(crossX, at.x - 1.5f);
    EXPECT_GT(crossX, at.x - 3.5f);
}

}  // namespace

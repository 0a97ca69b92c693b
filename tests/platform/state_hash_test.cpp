/*
 * Checks worldStateHash by changing the world and hashing it again: a change to a covered part
 * must move the hash, undoing it must bring the old value back, and the order in which objects
 * were made must not count. The last test covers Statics, whose resetAll() puts registered static
 * fields back to their launch values. Such fields outlive a single test, so a test that writes
 * them has to restore them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "gameplay/PlayerChecks.h"
#include "platform/object/state_hash.h"
#include "platform/object/statics.h"
#include "platform/physics/rigidbody.h"

using namespace zv;

class StateHash : public test::EngineFixture {};

// Each row changes one thing the hash covers; the hash must move, and come back when it is undone.
TEST_F(StateHash, ChangesWithEveryPartOfTheWorldItCovers) {
    build(R"({"objects": [
        {"name": "Car", "position": [1, 0, 5], "components": [{"type": "Rigidbody", "useGravity": false}]},
        {"name": "Sign", "position": [4, 0, 0]}]})");
    store->setInt(Key::Cash.name, 10);
    Object* car = findByPath("Car");
    Object* sign = findByPath("Sign");
    auto* rb = car->getComponent<Rigidbody>();
    struct Row {
        const char* what;
        std::function<void()> change, undo;
    };
    // The last row's undo writes 0, so it returns to the base only if NearMissStatic was 0 at the
    // start. The stored type row keeps the number at 10 and changes only int to float.
    const Row rows[] = {
        {"a pose",
         [&] {
             sign->transform().setPosition({4, 0, 0.001f});
         },
         [&] {
             sign->transform().setPosition({4, 0, 0});
         }},
        {"a rotation",
         [&] {
             sign->transform().setEulerAngles({0, 1, 0});
         },
         [&] {
             sign->transform().setEulerAngles({0, 0, 0});
         }},
        {"a velocity",
         [&] {
             rb->setVelocity({0, 0, 1});
         },
         [&] {
             rb->setVelocity({0, 0, 0});
         }},
        {"an active flag", [&] { sign->setActive(false); }, [&] { sign->setActive(true); }},
        {"a stored value", [&] { store->setInt(Key::Cash.name, 11); },
         [&] { store->setInt(Key::Cash.name, 10); }},
        {"a stored type", [&] { store->setFloat(Key::Cash.name, 10); },
         [&] { store->setInt(Key::Cash.name, 10); }},
        {"a static", [&] { PlayerChecks::NearMissStatic = 3; }, [&] { PlayerChecks::NearMissStatic = 0; }},
    };
    // All rows compare with this one value, so an undo that restores inexactly would also fail the
    // undo checks of later rows.
    const uint64_t base = worldStateHash(*engine);
    for (const Row& r : rows) {
        r.change();
        EXPECT_NE(worldStateHash(*engine), base) << r.what;
        r.undo();
        EXPECT_EQ(worldStateHash(*engine), base) << r.what << " undone";
    }
}

TEST_F(StateHash, DoesNotDependOnCreationOrder) {
    build(R"({"objects": [{"name": "A", "position": [1, 0, 0]}, {"name": "B", "position": [2, 0, 0]}]})");
    const uint64_t ab = worldStateHash(*engine);
    // Empties the world so that the second hash covers just the new A and B.
    engine->destroyEverything();
    build(R"({"objects": [{"name": "B", "position": [2, 0, 0]}, {"name": "A", "position": [1, 0, 0]}]})");
    EXPECT_EQ(worldStateHash(*engine), ab);
}

TEST(Statics, ResetAllRestoresTheValuesOfAFreshLaunch) {
    PlayerChecks::Distance_traveled = 812.5f;
    PlayerChecks::NearMissStatic = 7;
    Statics::resetAll();
    EXPECT_EQ(PlayerChecks::Distance_traveled, 0.0f);
    EXPECT_EQ(PlayerChecks::NearMissStatic, 0);
    bool named = false;
    // Entries are named by class and field, joined with a dot.
    for (auto& s : Statics::all())
        named = named || s.name == "PlayerChecks.Distance_traveled";
    EXPECT_TRUE(named);
}

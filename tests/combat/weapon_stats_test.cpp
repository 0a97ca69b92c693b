// The garage panel's weapon figures: what the stage will use for the vehicle on show.
#include <gtest/gtest.h>

#include <string>

#include "combat/BarrelGunScriptGarage.h"
#include "combat/WeaponStats.h"
#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

// Loads the MainMenu scene, opens one vehicle's panel and compares its three text lines with
// literal strings, so a change in either the tuning or the wording fails a case. A case stores the
// tuning keys before the load or leaves them absent, and then the built-in figures must appear.
// Keys are stored and looked up only for vehicles 0 to 2; vehicle 3 is checked on its figures
// alone.
struct StatsCase {
    int vehicle;
    bool stored;  // the tuning keys hold 30 / 9 / 0.5 instead of being missing
    const char* damage;
    const char* reload;
    const char* fireRate;
};

class GarageWeaponStats : public test::EngineFixture, public ::testing::WithParamInterface<StatsCase> {
  protected:
    // A missing object or Text gives a marker string, so a renamed panel fails the comparison with
    // a readable message instead of dereferencing null.
    std::string text(int vehicle, const char* line) {
        Object* o = findByPath("Canvas/GarageSpecs/Info" + std::to_string(vehicle) + "/" + line);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "<missing>";
    }
};

TEST_P(GarageWeaponStats, ShowTheShownVehiclesTuningAsTheStageWillUseIt) {
    const StatsCase& c = GetParam();
    // The bound keeps vehicle 3, which has no weapon keys, from indexing the key arrays.
    if (c.stored && c.vehicle <= 2) {
        Prefs::SetInt(*Key::DamageOf[c.vehicle], 30);
        Prefs::SetInt(*Key::ReloadOf[c.vehicle], 9);
        Prefs::SetFloat(*Key::FireRateOf[c.vehicle], 0.5f);
    }
    loadGameScene("MainMenu");
    frames(1);
    findByPath("Canvas/GarageSpecs")->setActive(true);
    for (int i = 0; i < 4; ++i)  // one vehicle's panel shows, as the garage shows it
        findByPath("Canvas/GarageSpecs/Info" + std::to_string(i))->setActive(i == c.vehicle);
    frames(1);
    EXPECT_EQ(text(c.vehicle, "Damage"), c.damage);
    EXPECT_EQ(text(c.vehicle, "Reload"), c.reload);
    EXPECT_EQ(text(c.vehicle, "FireRate"), c.fireRate);
    if (!c.stored && c.vehicle <= 2) {
        EXPECT_FALSE(Prefs::HasKey(*Key::DamageOf[c.vehicle])) << "showing the figures writes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vehicles, GarageWeaponStats,
    ::testing::Values(StatsCase{0, false, "damage 10 a hit", "rocket reload 6 s", "gun cool-down 0.25 s"},
                      StatsCase{1, false, "damage 12 a hit", "rocket reload 5 s", "gun cool-down 0.2 s"},
                      StatsCase{2, false, "damage 15 a hit", "rocket reload 4 s", "gun cool-down 0.15 s"},
                      StatsCase{3, false, "damage 40 a hit", "rocket reload 8 s", "gun cool-down 0.2 s"},
                      StatsCase{1, true, "damage 30 a hit", "rocket reload 9 s", "gun cool-down 0.5 s"}),
    [](const auto& info) {
        // The suffix keeps the two cases of vehicle 1 apart, as Vehicle1FirstRun and
        // Vehicle1Stored; gtest rejects duplicate names.
        return "Vehicle" + std::to_string(info.param.vehicle) + (info.param.stored ? "Stored" : "FirstRun");
    });

// A plain TEST_F can share the parameterised fixture as long as it never calls GetParam(), which
// has no value here.
TEST_F(GarageWeaponStats, APanelLeftOpenFollowsANewTuning) {
    loadGameScene("MainMenu");
    frames(1);
    findByPath("Canvas/GarageSpecs")->setActive(true);
    findByPath("Canvas/GarageSpecs/Info0")->setActive(true);
    frames(1);
    ASSERT_EQ(text(0, "Damage"), "damage 10 a hit");
    Prefs::SetInt(Key::DamageOf0, 22);
    frames(1);
    EXPECT_EQ(text(0, "Damage"), "damage 22 a hit");
}

TEST_F(GarageWeaponStats, TheTruckOnShowSpinsItsBarrels) {
    loadGameScene("MainMenu");
    // Two seconds give the barrels time to spin up, so the speed can be held between 39.3 and
    // 40.7.
    frames(120);
    for (const char* side : {"GunL", "GunR"}) {
        Object* b = findByPath(std::string("Garage/Cars/Guns/") + side + "/Barrel");
        ASSERT_NE(b, nullptr) << side;
        EXPECT_NEAR(b->getComponent<BarrelGunScriptGarage>()->speed, 40, 0.7f) << side;
    }
}

}  // namespace

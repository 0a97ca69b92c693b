// The trucks on show before a run are the trucks the run drives: the garage, the stage menu's highway
// and the stage each carry the vehicle's own model, and the four vehicles are four models.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/fixture.h"
#include "platform/render/visuals.h"

using namespace zv;

namespace {

class TruckModels : public test::EngineFixture {
  protected:
    // The model on each vehicle's body under `root` (Truck0..Truck3), "<missing>" where there is none.
    std::vector<std::string> bodies(const std::string& scene, const std::string& root) {
        loadGameScene(scene);
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i) {
            Object* o = findByPath(root + "/Truck" + std::to_string(i) + "/Body");
            MeshRenderer* r = o ? o->getComponent<MeshRenderer>() : nullptr;
            names.push_back(r && r->model ? r->model.name : "<missing>");
        }
        return names;
    }
};

TEST_F(TruckModels, EveryMenuShowsEachVehicleInTheModelTheStageDrives) {
    const std::vector<std::string> driven = bodies("Stage_1", "player");
    EXPECT_EQ(std::set<std::string>(driven.begin(), driven.end()).size(), 4u) << "four vehicles, four models";
    const struct {
        const char* scene;
        const char* root;
    } shows[] = {{"MainMenu", "Garage/Cars"}, {"StageMenu", "Highway/Hauler"}};
    for (const auto& s : shows)
        EXPECT_EQ(bodies(s.scene, s.root), driven) << s.scene;
}

}  // namespace

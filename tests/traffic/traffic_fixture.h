#pragma once
// A small highway for the traffic's tests: a main camera, three lanes at x -3, 0 and 3, an optional
// traffic pool over them, and traffic cars made from the game's own templates.
#include <string>

#include "common/fixture.h"
#include "gameplay/playerControler.h"
#include "platform/physics/physics.h"
#include "platform/render/visuals.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

namespace zv::test {

class TrafficFixture : public EngineFixture {
  protected:
    static constexpr float kLanes[3] = {-3, 0, 3};

    void SetUp() override {
        EngineFixture::SetUp();
        playerControler::pc_speed = 10;  // below every band: the traffic's top speed is 14
    }

    // The camera at z = `cameraZ`; a pool over the lanes with `copies` sedans (none: a pool for the lanes
    // only, whose cars the test places itself).
    void buildRoad(int copies, float cameraZ = 0, const std::string& lines = "") {
        std::string lanes = lines.empty() ? R"(["@Lanes/L0", "@Lanes/L1", "@Lanes/L2"])" : lines;
        std::string records = copies > 0 ? R"([{"trafficCar": "@Templates/Sedan", "frequence": )" +
                                               std::to_string(copies) + "}]"
                                         : "[]";
        build(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, )" +
              std::to_string(cameraZ) + R"(], "components": [{"type": "Camera"}]},
            {"name": "Lanes", "children": [{"name": "L0", "position": [-3, 0, 0]},
                                           {"name": "L1", "position": [0, 0, 0]},
                                           {"name": "L2", "position": [3, 0, 0]}]},
            {"name": "Templates", "active": false, "children": [{"prefab": "traffic_sedan", "name": "Sedan"}]},
            {"name": "Pool", "components": [{"type": "TrafficPooling", "lines": )" +
              lanes + R"(, "trafficCars": )" + records + R"(}]}]})");
        camera = find("Main Camera");
        pool = findObjectOfType<TrafficPooling>();
    }

    // A traffic car of the game's templates, live, in `lane` at z.
    TrafficCar* car(int lane, float z, const char* prefab = "traffic_sedan") {
        auto roots = build(std::string(R"({"objects": [{"prefab": ")") + prefab + R"(", "name": "Car)" +
                           std::to_string(++made_) + R"(", "position": [)" + std::to_string(kLanes[lane]) +
                           ", 0.286, " + std::to_string(z) + "]}]}");
        TrafficCar* c = roots.empty() ? nullptr : roots[0]->getComponent<TrafficCar>();
        if (c) c->currentLine = lane;
        return c;
    }

    // A still box with a solid collider, as something that stands in the traffic's way.
    Object* block(const char* tag, Vec3 at, Vec3 size = {1.5f, 2, 5}) {
        Object* o = Object::create(tag);
        o->setTag(tag);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }

    Object* camera = nullptr;
    TrafficPooling* pool = nullptr;

  private:
    int made_ = 0;
};

}  // namespace zv::test

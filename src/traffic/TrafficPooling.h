#pragma once
// The traffic pool: a fixed set of traffic cars made when the scene starts, each re-placed ahead of the
// camera in a random lane once it is behind the camera or too far ahead.
#include <vector>

#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class TrafficCar;

// A car template and how many copies of it the pool makes.
struct TrafficCars {
    zv::Ref<zv::Object> trafficCar;
    int frequence = 1;
};

class TrafficPooling : public zv::Component {
  public:
    static inline zv::Ref<TrafficPooling> instance;  // weak: reads as missing once its scene is gone
    zv::Ref<zv::Object> reference;  // the main camera
    std::vector<zv::Ref<zv::Object>> lines;  // one marker per lane, left to right
    bool animateNow = false;
    std::vector<TrafficCars> trafficCars;
    std::vector<zv::Ref<TrafficCar>> _trafficCars;

    static constexpr float kBehind = 15;  // metres behind the camera before a car is re-placed
    static constexpr float kAhead = 500;  // metres ahead of the camera a car may run
    static constexpr int kNearest = 50, kFarthest = 500;  // placement ahead of the camera, [near, far)

    // The scene's pool, looked up once and remembered.
    static TrafficPooling* Instance();

    // A car made after the scene started (the spawned enemy) joins the pool and is re-placed like the
    // others; room for a few is reserved when the pool is made.
    void adopt(TrafficCar& car);

    void start() override;
    void update() override;

  private:
    void replace(TrafficCar& car, float r);
    zv::Seq wakeUp();
    bool warned_ = false;
};

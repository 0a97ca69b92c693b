#pragma once
// A lane-keeping autopilot for long drives: the accelerator held, the device tilted toward the lane with
// the most room ahead. It reads the traffic pool's lanes and cars, as a player reads the road.
#include <algorithm>
#include <cmath>

#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/input/input.h"
#include "platform/object/object.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

namespace zv::test {

class Autopilot : public InputSource {
  public:
    float lookAhead = 250;  // metres of road it reads
    float enough = 170;  // room ahead that keeps it in its lane
    float cruise = 110;  // it lifts off the accelerator above this speed
    float headway = 0.6f;  // seconds of room (beyond 6 m) below which it brakes
    float gain = 0.12f;  // tilt per metre off the lane
    float maxTilt = 0.45f;
    float limit = 3.2f;  // the vehicle's own x limit
    // Metres off the lane's centre toward a neighbouring lane: at 1.2 the cars passed in that lane go by
    // within the near-miss rays' reach (a player farming near misses); 0 keeps to the centre.
    float hug = 0;
    int laneChanges = 0;

    void sample(InputState& s, double time) override {
        const float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(time - lastTime_);
        lastTime_ = time;
        if (!car_) {
            car_ = find(Name::player);
            pc_ = car_ ? car_->getComponent<playerControler>() : nullptr;
        }
        Object* car = car_.get();
        float speed = pc_ ? pc_->speed : 0;
        TrafficPooling* pool = TrafficPooling::Instance();
        if (!car || !pool || pool->lines.empty()) return;
        const Vec3 p = car->transform().position();
        const int n = std::min(static_cast<int>(pool->lines.size()), kMaxLanes);
        float laneX[kMaxLanes];
        for (int i = 0; i < n; ++i)
            laneX[i] = pool->lines[i] ? pool->lines[i]->transform().position().x : 0.0f;
        // Where the traffic is, once a frame (the pool's own list, so it allocates nothing).
        int seen = 0;
        for (auto& r : pool->_trafficCars) {
            TrafficCar* c = r.get();
            if (!c || !c->object().activeInHierarchy() || seen == kMaxCars) continue;
            cars_[seen++] = c->transform().position();
        }
        // Room ahead in a lane; for a lane it is not in, a car alongside leaves none.
        auto room = [&](int i) {
            const float behind = i == lane_ ? 0.0f : -7.0f;
            float best = lookAhead;
            for (int k = 0; k < seen; ++k) {
                float dz = cars_[k].z - p.z;
                if (dz > behind && dz < best && std::fabs(cars_[k].x - laneX[i]) < 2.2f)
                    best = std::max(dz, 0.0f);
            }
            return best;
        };
        if (lane_ < 0 || lane_ >= n) lane_ = n / 2;
        // One lane at a time, and only once the vehicle has about reached the lane it chose.
        if (std::fabs(p.x - std::clamp(laneX[lane_], -limit, limit)) < 0.6f + hug && room(lane_) < enough) {
            int best = lane_;
            float bestRoom = room(lane_);
            for (int d : {-1, 1}) {
                int i = lane_ + d;
                if (i < 0 || i >= n) continue;
                float r = room(i);
                if (r > bestRoom + 5) {
                    best = i;
                    bestRoom = r;
                }
            }
            // Held up for a while with both neighbours no better (a car across two lanes, or one pushed
            // ahead of the bumper): head for the freest lane further out, one lane at a time.
            if (best == lane_ && blockedFor_ > 2) {
                int freest = lane_;
                for (int i = 0; i < n; ++i)
                    if (room(i) > room(freest) + 5) freest = i;
                if (freest != lane_) best = lane_ + (freest > lane_ ? 1 : -1);
            }
            if (best != lane_) ++laneChanges, blockedFor_ = 0;
            lane_ = best;
        }
        bool blocked = room(lane_) < 6 + speed * headway;
        blockedFor_ = blocked ? blockedFor_ + dt : 0;
        s.held[static_cast<int>(Control::Accelerate)] = !blocked && speed < cruise;
        s.held[static_cast<int>(Control::Brake)] = blocked;
        float side = lane_ == 0 ? 1.0f : lane_ == n - 1 ? -1.0f : (lane_ % 2 ? 1.0f : -1.0f);
        if (laneChanges % 2) side = lane_ == 0 || lane_ == n - 1 ? side : -side;
        float target = std::clamp(laneX[lane_] + side * hug, -limit, limit);
        s.acceleration.x = std::clamp((target - p.x) * gain, -maxTilt, maxTilt);
    }

  private:
    static constexpr int kMaxLanes = 8, kMaxCars = 64;
    Ref<Object> car_;
    Ref<playerControler> pc_;
    Vec3 cars_[kMaxCars];
    int lane_ = -1;
    float blockedFor_ = 0;  // seconds the lane ahead has been blocked
    double lastTime_ = -1;
};

}  // namespace zv::test

#pragma once
// Rules the traffic, the chase and the enemies share: the traffic's top speed, the chase pacing, the
// player lookups and the wreck-and-recycle of a traffic car.
#include <optional>
#include <string_view>

#include "platform/object/object.h"

class playerControler;

namespace traffic {

// Traffic's top speed for the player's speed s. At exactly 20, 30, 40 or 50 no band holds and the
// previous top speed stays.
inline float topSpeed(float s, float previous) {
    if (s < 20) return 14;
    if (s > 20 && s < 30) return 14 + 0.2f * s;
    if (s > 30 && s < 40) return 14 + 0.4f * s;
    if (s > 40 && s < 50) return 14 + 0.6f * s;
    if (s > 50) return 14 + 0.8f * s;
    return previous;
}

// The chase car's speed offset over the player's for its distance to the player (unsigned, metres);
// none between 10 and 30, where the chase speed is left as it was.
inline std::optional<float> chaseOffset(float dist) {
    if (dist <= 10) return 50.0f;
    if (dist <= 30) return std::nullopt;
    if (dist <= 60) return 10.0f;
    if (dist <= 80) return 2.0f;
    if (dist <= 200) return -5.0f;
    if (dist <= 300) return -8.0f;
    return -10.0f;
}

// The object tagged "Player": the player vehicle's sensor collider. The vehicle itself carries
// "Player_rcc" (the hearts look for it); the sensor is the vehicle's first collider a ray from behind or
// ahead meets, so the traffic's look-ahead ray finds the player by it.
zv::Object* playerObject();
// The controller of the vehicle an object belongs to: on it or on one of its parents.
playerControler* controllerOf(zv::Object* o);

// Push values of whatever wrecks a traffic car: forward and up pushes (newtons, for one physics step),
// and a spin about the wrecker's up axis of torque x turn.
struct RamPush {
    float power_forward = 100;
    float power_up = 100;
    float torque = 100;
    float turn = 360;
};

// Knocks a traffic car out of the road and hands it back to the traffic pool 2 s later, restored. The
// 2 s run on the traffic pool, which outlives both the car and the wrecker: a wrecker deactivated or
// destroyed within them cannot leave a driverless car behind.
void wreckAndRecycle(zv::Object& car, const zv::Transform& wrecker, const RamPush& push);

// Logs a line the first time `flag` is false, then stays quiet until the flag is cleared again.
void logOnce(bool& flag, std::string_view line);

}  // namespace traffic

#pragma once
// Orbits a target under pointer drag, zooms with the scroll wheel within its distance limits, and
// swings back behind the target while the driving axes are used.
#include "platform/math/math.h"
#include "platform/object/object.h"

class CameraOrbit : public zv::Component {
  public:
    zv::Ref<zv::Object> target;
    float targetHeight = 1.7f;
    float distance = 10, maxDistance = 20, minDistance = 0.6f;
    float xSpeed = 200, ySpeed = 200;
    float yMinLimit = -80, yMaxLimit = 80;
    float zoomRate = 40, rotationDampening = 3, zoomDampening = 5;
    float xDeg = 0, yDeg = 0;
    float currentDistance = 0, desiredDistance = 0, correctedDistance = 0;

    void start() override;
    void lateUpdate() override;
    static float ClampAngle(float angle, float min, float max);
};

// The pointer and wheel as mouse axes: reference pixels of drag and notches of the wheel scaled to the
// axis units the cameras' speeds were tuned for (0.1 an axis unit per pixel, 0.1 per notch).
namespace mouse_axes {
inline constexpr float kPerPixel = 0.1f;
inline constexpr float kPerNotch = 0.1f;
zv::Vec2 pointer();  // x right, y up
float scroll();
bool anyDrivingAxis();  // "Vertical" or "Horizontal" non-zero
}  // namespace mouse_axes

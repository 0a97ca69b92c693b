#pragma once
// Looks around under a pointer drag (not over buttons): yaw, pitch within limits, or both.
#include "platform/object/object.h"

class MouseLook2 : public zv::Component {
  public:
    enum RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };
    RotationAxes axes = MouseXAndY;
    float sensitivityX = 5, sensitivityY = 5;
    float minimumX = -360, maximumX = 360;  // not applied
    float minimumY = -60, maximumY = 60;
    float rotationY = 0;

    void start() override;
    void update() override;
};

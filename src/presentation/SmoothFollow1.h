#pragma once
// A chase camera behind the object tagged "View", with a near and a far preset.
#include "platform/object/object.h"

class SmoothFollow1 : public zv::Component {
  public:
    int currentCamera = 1;
    zv::Ref<zv::Object> c;
    zv::Ref<zv::Object> target;
    float distance = 10, height = 5;
    float rotationDamping = 0, heightDamping = 0;
    zv::Ref<SmoothFollow1> follow, cam;

    void start() override;
    void lateUpdate() override;
    void ChangeCamera();

    // One damped step towards `t` from the camera's placement, shared with SmoothFollow.
    static void followStep(zv::Transform& self, const zv::Transform& t, float distance, float height,
                           float rotationDamping, float heightDamping);
};

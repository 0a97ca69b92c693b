#pragma once
// A chase camera behind one of a list of targets (`target[a]`), with two presets and a first-person switch.
#include <vector>

#include "platform/object/object.h"

class SmoothFollow : public zv::Component {
  public:
    int currentCamera = 1;
    int a = 0;
    std::vector<zv::Ref<zv::Object>> target;
    float distance = 10, height = 5;
    float rotationDamping = 0, heightDamping = 0;
    zv::Ref<SmoothFollow> follow, cam;

    void start() override;
    void lateUpdate() override;
    void ChangeCamera();
    void firstView();
    // target[a], or null when `a` is outside the list or the object is gone.
    zv::Object* followed() const;
};

#pragma once
// The boost view button: held, the boost particles show (boost_show reads the static).
#include "platform/object/object.h"

class CarCamera;

class MyControl : public zv::Component {
  public:
    zv::Ref<zv::Object> Cam;
    bool flag_my = false;
    static inline bool Boost = false;  // outlives the scene: the next press or release sets it

    void OnPress();
    void OnRelease();
};

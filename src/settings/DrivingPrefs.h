#pragma once
// The settings' Driving page: tilt sensitivity and dead zone sliders, auto-accelerate and invert
// switches. Every change is stored and applied at once.
#include "platform/object/object.h"

class DrivingPrefs : public zv::Component {
  public:
    zv::Ref<zv::Object> sensitivity, deadZone;  // sliders, 0.25..3 and 0..0.9
    zv::Ref<zv::Object> sensitivityValue, deadZoneValue;  // Texts beside them
    zv::Ref<zv::Object> autoLabel, invertLabel;  // Texts on the switches: "On" / "Off"

    void start() override;

    void setSensitivity(float v);
    void setDeadZone(float v);
    void toggleAuto();
    void toggleInvert();

  private:
    void show();
};

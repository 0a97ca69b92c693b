#pragma once
// The speedometer: gear label, speed in digits, a needle and a fill bar, from the vehicle controller.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class playerControler;

class my_hehe : public zv::Component {
  public:
    zv::Ref<playerControler> pc;
    zv::Ref<zv::Text> ui_gear;
    zv::Ref<zv::Text> speed_value;
    zv::Ref<zv::Object> KMHNeedle;
    zv::Ref<zv::Image> MeterFill;
    float delta = 0;  // displayed speed at which the needle's angle is 0
    float speed = 0;  // displayed speed: the controller's speed x 2
    float KMHNeedleRotation = 0;  // degrees
    float delta2 = 0;  // the fill's divisor
    int gear = 0;

    // "S1" for gear 0 and any gear outside 0 to 4.
    static const char* gearLabel(int gear);
    // The fill's divisor for a displayed speed; from 120 on, the previous one stays.
    static float fillDivisor(float speed, float previous);

    void update() override;
};

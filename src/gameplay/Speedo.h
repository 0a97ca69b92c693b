#pragma once
// A dial speedometer drawn by the immediate-mode GUI: the dial, and a needle turned about its centre
// from stopAngle at rest to topSpeedAngle at topSpeed. `My_speedo` is the same gauge.
#include <string>

#include "platform/math/math.h"
#include "platform/object/object.h"

class Speedo : public zv::Component {
  public:
    std::string dialTex, needleTex;  // built-in sprites, drawn at their own size
    zv::Vec2 dialPos;  // reference pixels, top-left of the dial
    float topSpeed = 0;
    float stopAngle = 0, topSpeedAngle = 0;  // degrees, clockwise on screen
    float speed = 0;
    bool followPlayer = false;  // the needle follows the player's published speed, else `speed` stays

    // The needle's angle for `speed`: the fraction speed / topSpeed is clamped to 0..1.
    float needleAngle() const;

    void update() override;
    void onGUI() override;
};

class My_speedo : public Speedo {};

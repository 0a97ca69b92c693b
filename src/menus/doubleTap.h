#pragma once
// Two taps on a mode or environment button within tapDelay select what it stands for and press Start
// in one gesture. Every tap schedules its own reset tapDelay later, and a reset clears whatever count
// there is then, taps made after it included.
#include "platform/object/object.h"

class ModeController;
class My_Game_Controller;
class LevelController;

class doubleTap : public zv::Component {
  public:
    int noOfTapes = 2;
    int My_pressed = 0;
    float tapDelay = 0.3f;  // seconds of game time
    bool doublepressed = false;
    zv::Ref<ModeController> mc;
    zv::Ref<My_Game_Controller> mgc;
    zv::Ref<LevelController> lc;
    int ModebuttonNo = 0, EnvbuttonNo = 0, levelbuttonNo = 0;
    int screenCount = 0;  // 0 a mode button, 1 an environment button, 2 a level button

    void update() override;
    void btn_click();
    void SetDPressedToZero();
};

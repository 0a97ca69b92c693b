#pragma once
// The in-run distance bar: the distance driven against the level's goal.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class LevelManager;

class MySlider : public zv::Component {
  public:
    zv::Ref<zv::Slider> slider;
    zv::Ref<LevelManager> lm;

    void update() override;
};

#pragma once
// The enemy's health as a fill; the enemy is made a few seconds into the run, so it is looked up until
// it exists.
#include "platform/ui/widgets.h"

class healthBar : public zv::Component {
  public:
    zv::Ref<zv::Object> Enemy;
    zv::Ref<zv::Image> hb_image;
    float EnemyHealth = 100;

    void fixedUpdate() override;
};

#pragma once
// Up to three heart icons showing the lives left.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class PlayerHearts : public zv::Component {
  public:
    zv::Ref<zv::Object> h1, h2, h3;
    int Health_int_for_hearts = 0;
    zv::Ref<zv::Object> Player;
    bool chalja = false;

    void start() override;
    void update() override;

  private:
    zv::Seq hehe();
};

#pragma once
// The segment remover behind the player: every road segment that enters its volume is destroyed.
#include "platform/object/object.h"

class destoryroad : public zv::Component {
  public:
    void onTriggerEnter(zv::Collider& other) override;
};

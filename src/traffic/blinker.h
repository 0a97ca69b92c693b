#pragma once
// Blinks an object 120 times, 0.1 s on and 0.1 s off, from 0.1 s after the scene starts; it ends hidden.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class blinker : public zv::Component {
  public:
    zv::Ref<zv::Object> gb;

    static constexpr int kBlinks = 120;

    void start() override;

  private:
    zv::Seq blink();
};

#pragma once
// A click sound that lasts while the pointer is down.
#include "platform/audio/audio.h"
#include "platform/object/object.h"

class ButtonScript : public zv::Component {
  public:
    zv::Ref<zv::AudioSource> myFx;
    void ClickSound();
};

#pragma once
// A music source whose volume comes from "musicvolume".
#include "platform/audio/audio.h"
#include "platform/object/object.h"

class audiomanager : public zv::Component {
  public:
    zv::Ref<zv::AudioSource> music;

    void start() override;
};

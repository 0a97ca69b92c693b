#pragma once
// Plays a clip once when a car drives into its trigger.
#include "platform/audio/audio.h"
#include "platform/object/object.h"

class PlaySound : public zv::Component {
  public:
    zv::Ref<zv::AudioSource> source;
    zv::AudioClip SoundPlay;
    float Volume = 1;
    bool alreadyplayed = false;
    void onTriggerEnter(zv::Collider& other) override;
};

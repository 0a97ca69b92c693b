/*
 * Answers an entering collider tagged "Car" with a one-shot at `Volume`; other colliders are
 * ignored, and a missing source stays silent.
 */
#include "presentation/PlaySound.h"

#include "platform/physics/collider.h"
#include "platform/scene/registry.h"

void PlaySound::onTriggerEnter(zv::Collider& other) {
    if (!other.object().compareTag("Car")) return;
    if (zv::AudioSource* s = source.get()) s->playOneShot(SoundPlay, Volume);
    alreadyplayed = true;
}

ZV_COMPONENT(PlaySound) {
    ZV_FIELDS(source, SoundPlay, Volume, alreadyplayed);
}

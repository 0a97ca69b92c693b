/*
 * Sets the music volume once, at start, storing the first-run value beforehand if the key is
 * missing.
 */
#include "settings/audiomanager.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void audiomanager::start() {
    zv::Prefs::InitIfMissing(Key::musicvolume);
    if (zv::AudioSource* m = music.get()) m->setVolume(zv::Prefs::GetFloat(Key::musicvolume));
}

ZV_COMPONENT(audiomanager) {
    ZV_FIELDS(music);
}

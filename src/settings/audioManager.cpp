/*
 * Copies the stored master volume to the listener every frame; start() does it too, without
 * waiting for the first update.
 */
#include "settings/audioManager.h"

#include "core/SaveKeys.h"
#include "platform/audio/audio.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void audioManager::start() {
    update();
}

void audioManager::update() {
    zv::AudioListener::setVolume(zv::Prefs::GetFloat(Key::CurVolALL));  // 0 until it was ever written
}

ZV_COMPONENT(audioManager) {}

/*
 * Saves the active scene's build index when the timed bar is full, reading it before the menu load
 * is requested, while the stage is still active.
 */
#include "core/NextLoadingBar.h"

#include "core/SaveKeys.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/prefs.h"

void NextLoadingBar::onFull() {
    zv::SceneManager& s = zv::SceneManager::current();
    zv::Prefs::SetInt(Key::levelnext, s.activeIndex());
    s.loadScene("MainMenu");
}

ZV_COMPONENT(NextLoadingBar) {
    describeTimedBar(t, true, true);
}

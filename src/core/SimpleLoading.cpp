/*
 * Holds the start-up screen until the saved consent value is 1, then turns its object by frame
 * time and, past the limit angle, starts one sequence that loads the menu a frame later. The
 * button handlers never call update: they write the saved value that it polls, so the spinner
 * begins on a later update.
 */
#include "core/SimpleLoading.h"

#include "core/SaveKeys.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/system.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void SimpleLoading::start() {
    if (!Prefs::HasKey(Key::privacy)) Prefs::SetInt(Key::privacy, 0);
    if (Prefs::GetInt(Key::privacy) == 1) zv::setActive(privacy_policy, false);
}

void SimpleLoading::update() {
    if (Prefs::GetInt(Key::privacy) != 1) return;
    // About 116.4 degrees from the unrotated orientation, a little under 0.6 s at the default speed.
    if (transform().rotation().z * 100 > -85) {
        transform().rotate({0, 0, 1}, -rotateSpeed * zv::Time::deltaTime());
    } else if (!loading_) {
        // Set before the sequence starts, because update returns to this branch each frame until
        // the scene goes and would otherwise start another load.
        loading_ = true;
        startSequence(loadMenu());
    }
}

zv::Seq SimpleLoading::loadMenu() {
    co_await zv::nextFrame();
    zv::SceneManager::current().loadScene("Main menu");
}

void SimpleLoading::privacy_acept() {
    Prefs::SetInt(Key::privacy, 1);
    zv::setActive(privacy_policy, false);
}

void SimpleLoading::read_more() {
    zv::openUrl("privacy_policy");  // opening the policy counts as consent
    privacy_acept();
}

ZV_COMPONENT(SimpleLoading) {
    ZV_FIELDS(rotateSpeed, privacy_policy);
    ZV_HANDLERS(privacy_acept, read_more);
}

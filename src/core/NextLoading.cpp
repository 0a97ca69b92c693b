/*
 * Grows an image's fill by frame time and, when it reads exactly 1, starts loading the scene after
 * the active one; the done flag keeps later frames from starting it again.
 */
#include "core/NextLoading.h"

#include "core/TimedBar.h"
#include "economy/AdsManager.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"

void NextLoading::start() {
    if (!hehe) AdsManager::Instance()->ShowInterstitial();  // the screen does not wait for the ad
}

void NextLoading::update() {
    zv::Image* img = bar.get();
    if (!img) return;
    // With the default 5 s, a frame of 0.02 s adds 0.004, so filling takes about 250 such frames.
    if (img->fillAmount != 1)
        img->setFillAmount(img->fillAmount + TimedBar::fillStep(zv::Time::deltaTime(), waitTime));
    if (img->fillAmount == 1 && !done) {
        done = true;
        zv::SceneManager& s = zv::SceneManager::current();
        s.loadScene(s.activeIndex() + 1);
    }
}

ZV_COMPONENT(NextLoading) {
    ZV_FIELDS(bar, waitTime, hehe, done);
}

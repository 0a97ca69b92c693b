/*
 * Runs the whole cut-scene as one sequence of waits and switches, begun in start. The fades run as
 * separate short sequences, so the main timeline goes on while a fade flag is raised. The stop
 * flag links the timeline to update, which then disables bandit_animator every frame, even if
 * something enables it again.
 */
#include "traffic/Scenecontroller.h"

#include "platform/scene/registry.h"

void Scenecontroller::start() {
    startSequence(ambush());
}

void Scenecontroller::update() {
    if (stop) zv::setEnabled(bandit_animator, false);
}

void Scenecontroller::FadeIn() {
    startSequence(pulse("in"));
}

void Scenecontroller::FadeOut() {
    startSequence(pulse("out"));
}

// The view must outlive the wait, since flag is read again afterwards; the callers pass string
// literals, which do.
zv::Seq Scenecontroller::pulse(std::string_view flag) {
    if (Fade_animator) Fade_animator->setBool(flag, true);
    co_await zv::wait(kPulse);
    if (Fade_animator) Fade_animator->setBool(flag, false);
}

zv::Seq Scenecontroller::ambush() {
    co_await zv::wait(6);
    zv::setActive(camera1, false);
    zv::setActive(camera4, true);
    co_await zv::wait(2);
    zv::setEnabled(don1, true);
    zv::setEnabled(don2, true);
    if (ad_don1_tyre) ad_don1_tyre->playOneShot(adc_tyre);
    if (ad_don2_tyre) ad_don2_tyre->playOneShot(adc_tyre);
    co_await zv::wait(1.3f);
    stop = true;
    zv::setEnabled(playerCar1, true);
    zv::setActive(playerCar1Explosions, true);
    if (ad) ad->playOneShot(adc_explosion);
    zv::setEnabled(ad_walkie, false);
    co_await zv::wait(0.5f);
    FadeOut();
    co_await zv::wait(1);
    zv::setActive(camera2, true);
    zv::setActive(camera4, false);
    FadeIn();
    co_await zv::wait(2.5f);
    zv::setEnabled(bandit_animator2, false);
    FadeOut();
    co_await zv::wait(1.2f);
    zv::setActive(Basic_bandit, false);
    zv::setActive(camera3, true);
    zv::setActive(camera2, false);
    co_await zv::wait(2);
    if (zv::Animator* a = Next_car_animator.get()) {
        a->speed = 3;
        a->setEnabled(true);
    }
    co_await zv::wait(1);
    FadeOut();
    co_await zv::wait(1.5f);
    zv::setActive(M1, true);
}

ZV_COMPONENT(Scenecontroller) {
    ZV_FIELDS(stop, bandit_animator, bandit_animator2, don1, don2, playerCar1, Next_car_animator,
              Fade_animator, ad_don1_tyre, ad_don2_tyre, ad, ad_walkie, adc_tyre, adc_explosion,
              playerCar1Explosions, M1, Basic_bandit, camera1, camera2, camera3, camera4);
    ZV_HANDLERS(FadeIn, FadeOut);
}

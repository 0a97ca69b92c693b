/*
 * The disable_anim handler unpauses the game and starts a timed sequence. That sequence fades,
 * hides the police object, fades back, and then enables both movers, the tyres, the booster and
 * the boost sound before it messages the mission box.
 */
#include "traffic/MyPoliceAnimations.h"

#include "gameplay/TyreRotate1.h"
#include "gameplay/UI_Controller.h"
#include "platform/loop/time.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "traffic/Move_forward.h"

void MyPoliceAnimations::disable_anim() {
    UI_Controller::GamePaused = false;
    zv::Time::setTimeScale(1);
    startSequence(closing());
}

zv::Seq MyPoliceAnimations::closing() {
    co_await zv::wait(0.1f);
    co_await zv::wait(0.1f);
    if (QuonFade* f = af.get()) {
        // The speed is set before the fade starts and is not restored, so the later FadeOut runs
        // with it too.
        if (zv::Animator* a = f->anim.get()) a->speed = kFadeSpeed;
        f->FadeIn();
    }
    // Seam: the facing component's look becomes Don here once it exists on lm.
    zv::setActive(police, false);
    co_await zv::wait(0.5f);
    if (af) af->FadeOut();
    co_await zv::wait(0.4f);
    // The movers come on after waits of 0.2, 0.5 and 0.4 s, about 1.1 s after disable_anim.
    zv::setEnabled(move_police, true);
    zv::setEnabled(move_don, true);
    zv::setEnabled(ad_carBoost, true);
    zv::setEnabled(t1, true);
    zv::setEnabled(t2, true);
    zv::setEnabled(t3, true);
    zv::setActive(booster, true);
    if (zv::Object* box = mp2.get()) box->sendMessage("CallDialogueBox");  // the mission-box sequence
}

ZV_COMPONENT(MyPoliceAnimations) {
    ZV_FIELDS(police, Don, af, lm, t1, t2, t3, booster, move_police, move_don, mp2, ad_carBoost);
    ZV_HANDLERS(disable_anim);
}

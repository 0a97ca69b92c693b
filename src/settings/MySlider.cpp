/*
 * Copies the distance driven into a slider each frame.
 */
#include "settings/MySlider.h"

#include "gameplay/LevelManager.h"
#include "gameplay/PlayerChecks.h"
#include "platform/scene/registry.h"

void MySlider::update() {
    zv::Slider* s = slider.get();
    if (!s) return;
    // The goal is taken over only while hogya is set; until then the slider keeps its own maximum.
    if (LevelManager* m = lm.get(); m && m->hogya) s->maxValue = static_cast<float>(m->distanceToTravel);
    s->setValue(PlayerChecks::Distance_traveled);
}

ZV_COMPONENT(MySlider) {
    ZV_FIELDS(slider, lm);
}

/*
 * Starts the source on pointer down and stops it on pointer up, so ClickSound() must be called for
 * both.
 */
#include "presentation/ButtonScript.h"

#include "platform/input/input.h"
#include "platform/scene/registry.h"

void ButtonScript::ClickSound() {
    zv::AudioSource* fx = myFx.get();
    if (!fx) return;
    if (zv::Input::pointerDown()) fx->play();
    if (zv::Input::pointerUp()) fx->stop();
}

ZV_COMPONENT(ButtonScript) {
    ZV_FIELDS(myFx);
    ZV_HANDLERS(ClickSound);
}

#include "core/QuonFade.h"

#include "platform/scene/registry.h"

void QuonFade::awake() {
    if (!anim) anim = getComponent<zv::Animator>();
}

void QuonFade::FadeIn() {
    if (!anim) return;
    anim->setBool("FadeOut", true);
    // Latches the request: a FadeOut in the same frame clears the flag before the animator looks.
    anim->setTrigger("FadeIn");
}

void QuonFade::FadeOut() {
    if (anim) anim->setBool("FadeOut", false);
}

ZV_COMPONENT(QuonFade) {
    ZV_FIELDS(anim);
    ZV_HANDLERS(FadeIn, FadeOut);
}

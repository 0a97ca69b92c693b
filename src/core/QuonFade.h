#pragma once
// The screen fader: its animator's own clips make the fade; the flag picks the direction.
#include "platform/object/object.h"
#include "platform/render/visuals.h"

class QuonFade : public zv::Component {
  public:
    zv::Ref<zv::Animator> anim;

    void awake() override;
    void FadeIn();
    void FadeOut();
};

#pragma once
// The police pursuit cut-scene's close: unpauses, fades, and sets the police car and the chase car off.
#include "core/QuonFade.h"
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class TyreRotate1;
class Move_forward;

class MyPoliceAnimations : public zv::Component {
  public:
    zv::Ref<zv::Object> police;
    zv::Ref<zv::Object> Don;  // what the cut-scene camera turns to face
    zv::Ref<QuonFade> af;
    // The camera's facing component and the mission box are not in the game yet: until they are, these
    // name their objects, the facing is not changed, and the mission box is reached by its handler name.
    zv::Ref<zv::Object> lm;
    zv::Ref<TyreRotate1> t1, t2, t3;
    zv::Ref<zv::Object> booster;
    zv::Ref<Move_forward> move_police, move_don;
    zv::Ref<zv::Object> mp2;
    zv::Ref<zv::AudioSource> ad_carBoost;

    static constexpr float kFadeSpeed = 0.4f;

    void disable_anim();

  private:
    zv::Seq closing();
};

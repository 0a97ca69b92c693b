#pragma once
// The mission-box sequence at the end of a stage's intro: a dip to black and back, then the mission box.
#include "core/QuonFade.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class MyPlayer2 : public zv::Component {
  public:
    zv::Ref<zv::Object> Mission;
    zv::Ref<QuonFade> af;
    // A stage with no intro cut-scene to call it runs the sequence itself in career mode.
    bool careerStart = false;

    void start() override;
    void CallDialogueBox();

  private:
    zv::Seq missionBox();
};

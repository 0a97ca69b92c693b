#pragma once
// The volume settings: a music slider for the source on this object ("CurVol") and a master slider
// for everything heard ("CurVolALL"). Starting it writes both keys' first-run values, so a stage
// entered after it is audible; afterwards it writes a key only when its value changes.
#include "platform/audio/audio.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class soundcontrol : public zv::Component {
  public:
    zv::Ref<zv::AudioSource> src;  // taken from this object at start
    zv::Ref<zv::Slider> slider;  // music, 0 to 1
    zv::Ref<zv::Slider> slider2;  // master, 0 to 1
    float src2 = 0;  // the master volume stored when the screen started

    void ValueChangeCheck(float value);
    void ValueChangeCheckAlll(float value);

    void start() override;
    void update() override;

  private:
    float savedVol_ = 0, savedAll_ = 0;  // what the store holds, as this component last wrote or read it
};

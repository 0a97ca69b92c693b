#pragma once
// An image that fills over `WaitTime`, with a button that shows 3 s after the screen starts.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class filler : public zv::Component {
  public:
    float WaitTime = 4;  // seconds
    zv::Ref<zv::Object> b1;  // shown 3 s after start
    zv::Ref<zv::Image> im;  // the image on this object, taken at start

    void start() override;
    void update() override;

  private:
    zv::Seq showButton();
};

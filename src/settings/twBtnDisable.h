#pragma once
// Greys out the social button on this object once its page's reward was taken ("twDone" is 1).
#include "platform/object/object.h"

class twBtnDisable : public zv::Component {
  public:
    void update() override;
};

#pragma once
// A loading screen that asks for an interstitial when it starts (unless `hehe`), fills its image over
// `waitTime` and then loads the next scene of the build list, once.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class NextLoading : public zv::Component {
  public:
    zv::Ref<zv::Image> bar;  // fill amount 0 to 1
    float waitTime = 5;  // seconds
    bool hehe = false;  // no interstitial
    bool done = false;  // the load has been started

    void start() override;
    void update() override;
};

#pragma once
// The wallet on screen: "Cash" with its digits grouped by three.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class Set_UI_Values : public zv::Component {
  public:
    zv::Ref<zv::Text> Cash_t;  // may be absent

    void update() override;
};

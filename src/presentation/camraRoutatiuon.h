#pragma once
// Slides sideways while watching the object tagged "enemy".
#include "platform/object/object.h"

class camraRoutatiuon : public zv::Component {
  public:
    zv::Ref<zv::Object> target;
    void update() override;
};

#pragma once
// A button handler that hides `parent`.
#include "platform/object/object.h"

class disableaba : public zv::Component {
  public:
    zv::Ref<zv::Object> parent;
    void abadisable() { zv::setActive(parent, false); }
};

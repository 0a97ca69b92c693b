#pragma once
#include "platform/object/object.h"

// The settings dropdown's two control-style pictures, stored under "control".
class tiltdropdown : public zv::Component {
  public:
    zv::Ref<zv::Object> buttonimage, arrowimage;

    void start() override;
    void buttontrue();
    void arrowtrue();
};

#pragma once
// A passenger reaching the door takes the waiting man off the stop.
#include "platform/object/object.h"

class DoorOpen : public zv::Component {
  public:
    zv::Ref<zv::Object> player;
    int i = 0;
    void onTriggerStay(zv::Collider& other) override;
};

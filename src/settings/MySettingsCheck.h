#pragma once
// The highlight of a two-way choice on the settings screen: 0 shows bg1, 1 shows bg2.
#include "platform/object/object.h"

class MySettingsCheck : public zv::Component {
  public:
    zv::Ref<zv::Object> bg1, bg2;

    void btnClicked(int choice);  // any other value changes nothing
};

#pragma once
// The lock icons of the four menu vehicles, from their purchase keys. Vehicle 0 is always free.
#include <vector>

#include "platform/object/object.h"

class carLocks : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> locks;  // one icon per vehicle, index 0 to 3
    std::vector<zv::Ref<zv::Object>> locks2;  // a second set; index 0 is never touched

    void start() override { refresh(); }
    // Also run by the vehicle purchase.
    void refresh();
};

#pragma once
// Burns its fire while any destroyed enemy waits for its revival, and counts each such destruction once.
#include "platform/object/object.h"

class FireChecker : public zv::Component {
  public:
    zv::Ref<zv::Object> fire;
    bool flag = false;  // this destruction was counted
    static inline int enemies_killed = 0;  // zeroed when a run is set up

    void start() override;
    void update() override;
};

#pragma once
// Alternates a blue and a red light every 0.5 s (the police lights).
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class lighttogal : public zv::Component {
  public:
    zv::Ref<zv::Object> blulight, redight;
    bool time_ = true;

    void update() override;

  private:
    zv::Seq swap();
};

#pragma once
// The road segment spawner: a segment-end marker entering its volume brings a random segment of the
// marker's look at the target's z.
#include <vector>

#include "platform/object/object.h"

class road_new : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> road, road_beach, road_desert, road_night;
    zv::Ref<zv::Object> target_road;  // the next segment goes at its z
    int i = 0;  // template chosen last

    void update() override;
    void onTriggerEnter(zv::Collider& other) override;

  private:
    bool missingSaid_ = false;
    bool emptySaid_ = false;
};

#pragma once
// A wrecked car that coasts to a stop and removes itself once it is behind the player.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class demagecar : public zv::Component {
  public:
    zv::Ref<zv::Object> playerBody;  // the object named "player"
    float traficSpeed = 0;  // units per second

    static constexpr float kSlowing = 2.5f;  // per frame
    static constexpr float kBehind = 15;  // metres behind the player before it goes

    void start() override;
    void update() override;

  private:
    zv::Seq stopAfter();
    bool warned_ = false;
};

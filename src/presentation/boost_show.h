#pragma once
// The boost particles show exactly while the boost button is held.
#include "platform/object/object.h"

class boost_show : public zv::Component {
  public:
    zv::Ref<zv::Object> Boost_particle;
    void update() override;
};

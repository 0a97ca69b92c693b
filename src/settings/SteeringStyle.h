#pragma once
// The driving canvas's steering arrows, shown when the player chose them over tilting ("control" other
// than 1; a fresh install shows them, as the settings' picture does).
#include "platform/object/object.h"

class SteeringStyle : public zv::Component {
  public:
    zv::Ref<zv::Object> arrows;

    void start() override;
};

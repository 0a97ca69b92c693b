#pragma once
#include "platform/object/object.h"

// A second restart button: reloads the current scene and nothing else.
class SceneControllerNew : public zv::Component {
  public:
    void btn_restart();
};

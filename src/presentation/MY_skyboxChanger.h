#pragma once
// Picks the scene's sky by the saved environment: environments 1 and 2 take the second sky.
#include <vector>

#include "platform/object/object.h"

class MY_skyboxChanger : public zv::Component {
  public:
    std::vector<zv::Color> skyboxes;

    void start() override;
    static size_t skyFor(int env) { return env == 1 || env == 2 ? 1 : 0; }
};

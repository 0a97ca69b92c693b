#pragma once
// Loads a scene by name when its handler is called, e.g. from a button's click binding.
#include <string>

#include "platform/object/object.h"

namespace zv {

class SceneLoader : public Component {
  public:
    std::string scene;

    void Load();
};

}  // namespace zv

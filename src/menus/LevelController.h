#pragma once
// The career level of the next run ("selectedLevel", 1-based) and its markers.
#include <vector>

#include "platform/object/object.h"

class LevelController : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> highlighters;  // one marker per level button, index = level - 1
    int slectedLevel = 1;

    void start() override;
    void selectLevel(int level);
    void selectenv(int Env);
};

#pragma once
// In a stage: shows the vehicle, the environment set and the level variant chosen in the menu.
#include <vector>

#include "platform/object/object.h"

class playerSelector : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> innerplayers;  // one per vehicle
    std::vector<zv::Ref<zv::Object>> don;  // entry 0 for most levels, entry 1 for levels 3, 5, 8 and 10
    std::vector<zv::Ref<zv::Object>> don2;  // a second set of the same alternatives
    std::vector<zv::Ref<zv::Object>> envs;  // one per environment
    int current_car = 0, current_level = 0, current_env = 0;

    static bool specialLevel(int level) { return level == 3 || level == 5 || level == 8 || level == 10; }

    void start() override;
};

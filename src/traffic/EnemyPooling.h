#pragma once
// Spawns the one enemy vehicle of a driving scene, 4 s after it starts.
#include <vector>

#include "platform/object/object.h"

class EnemyPooling : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> enemies;  // templates; only the first is used
    std::vector<zv::Ref<zv::Object>> spawnsForEnemy;  // spawn points; only the first is used
    bool flag_huh = false;  // the spawn has happened

    void RespawnEnemy();

    void start() override;

  private:
    bool warned_ = false;
};

#pragma once
// Drops a bomb 1 s after the start and then every `speed` seconds, by the career level.
#include "combat/combat_rules.h"

class Bomb_throw : public zv::Component {
  public:
    zv::Ref<zv::Object> bomb;  // template
    int speed = 0;  // seconds between bombs; 0: one bomb only

    // The interval for career level L; the scene value for levels outside the table.
    static int intervalFor(int level, int sceneValue);

    void start() override;
    void update() override;
    void BombGen();

    combat::CopyPool bombs;
};

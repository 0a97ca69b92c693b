#pragma once
// Kill counter of the player's projectiles; zeroed when a run is set up.

class FireChecker {
  public:
    static inline int enemies_killed = 0;
};

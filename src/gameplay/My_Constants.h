#pragma once
// Run counters shared by the whole process; they survive scene loads.

class My_Constants {
  public:
    static inline int enemiesKilled = 0;
    static inline int TrafficKilledByDon = 0;
    static inline int TrafficKilledByPlayer = 0;
    static inline int coins = 0;

    static void ResetAllConstantsMine();
};

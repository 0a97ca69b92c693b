#include "gameplay/My_Constants.h"

void My_Constants::ResetAllConstantsMine() {
    enemiesKilled = 0;
    TrafficKilledByDon = 0;
    TrafficKilledByPlayer = 0;
    coins = 0;
}

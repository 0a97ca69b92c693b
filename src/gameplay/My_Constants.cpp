/*
 * Zeroes the four run counters together and registers them as statics; coins also gets a report
 * line.
 */
#include "gameplay/My_Constants.h"
#include "platform/object/statics.h"

void My_Constants::ResetAllConstantsMine() {
    enemiesKilled = 0;
    TrafficKilledByDon = 0;
    TrafficKilledByPlayer = 0;
    coins = 0;
}

ZV_STATICS(My_Constants, enemiesKilled, TrafficKilledByDon, TrafficKilledByPlayer, coins)
ZV_REPORT(70, "coins", "%d", My_Constants::coins);

/*
 * Settles a run when a results panel is enabled: it reads the static tallies of PlayerChecks,
 * writes them to the labels and adds the total to the saved cash. Two flags keep the payment
 * single. ran_ covers this panel being enabled again, and the static runPaid covers another panel
 * of the same run, so runPaid has to be false when a new run begins.
 */
#include "gameplay/complete_stats.h"

#include <cmath>
#include <cstdio>

#include "core/SaveKeys.h"
#include "gameplay/LevelManager.h"
#include "gameplay/PlayerChecks.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

namespace {
void show(const zv::Ref<zv::Text>& t, int v) {
    if (zv::Text* text = t.get()) {
        // The longest int takes 11 characters and a terminator, so the text is not cut and n is
        // its true length.
        char b[16];
        int n = std::snprintf(b, sizeof b, "%d", v);
        text->text.assign(b, static_cast<size_t>(n));
    }
}
}  // namespace

int complete_stats::earned(float distance, int overSpeedingSeconds, int nearMisses) {
    // 100 m, 4 seconds and 2 near misses give 16 + 8 + 20 = 44.
    return static_cast<int>(std::floor(distance / 6)) + 2 * overSpeedingSeconds + 10 * nearMisses;
}

void complete_stats::onEnable() {
    if (ran_) return;
    // Restart shows the completed panel over a run that has not reached its goal (to stop it): only a
    // completion the level run started pays there.
    if (!levelFailed && !LevelManager::levelCompletednow) return;
    if (runPaid) return;
    // Set after the refusals above, so a panel turned away for an unfinished level can still pay
    // when it is enabled later.
    ran_ = true;
    runPaid = true;
    float d = PlayerChecks::Distance_traveled;
    int s = PlayerChecks::OverSpeedingTimeStatic, n = PlayerChecks::NearMissStatic;
    show(t_distance, static_cast<int>(std::floor(d)));
    show(t_speeding, s);
    show(t_Nearmiss, n);
    if (!levelFailed) {
        temp = zv::Prefs::GetInt(Key::selectedLevel);
        cashforLevel = temp * 300;
        show(t_missioncompleted, cashforLevel);
    }
    // Level 4 is worth 1200, so tallies of 44 pay 1244 on the completed panel and 44 on the failed
    // one.
    TotalMoney = earned(d, s, n) + (levelFailed ? 0 : cashforLevel);
    show(r_t_totalMoney, TotalMoney);
    zv::Prefs::SetInt(Key::Cash, zv::Prefs::GetInt(Key::Cash) + TotalMoney);
}

ZV_COMPONENT(complete_stats) {
    ZV_FIELDS(t_distance, t_speeding, t_Nearmiss, t_missioncompleted, r_t_totalMoney, r_t_distance,
              r_t_speeding, r_t_Nearmiss, r_t_missioncompleted, temp, cashforLevel, TotalMoney, levelFailed);
}

ZV_STATICS(complete_stats, runPaid)

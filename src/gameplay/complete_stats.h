#pragma once
// The results on the completed and failed panels: the run's distance, over-speeding and near misses,
// the mission bonus on the completed one, and their total credited to "Cash".
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class complete_stats : public zv::Component {
  public:
    zv::Ref<zv::Text> t_distance, t_speeding, t_Nearmiss, t_missioncompleted, r_t_totalMoney;
    zv::Ref<zv::Text> r_t_distance, r_t_speeding, r_t_Nearmiss, r_t_missioncompleted;  // left as they are
    int temp = 0;  // the level number
    int cashforLevel = 0;
    int TotalMoney = 0;
    bool levelFailed = false;  // true on the failed panel

    // The run has been paid for: one run pays once, whichever panels it shows.
    static inline bool runPaid = false;

    // 1 per full 6 m, 2 per second over speed, 10 per near miss.
    static int earned(float distance, int overSpeedingSeconds, int nearMisses);

    void onEnable() override;

  private:
    bool ran_ = false;
};

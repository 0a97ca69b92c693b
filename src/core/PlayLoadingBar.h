#pragma once
// The bar before a run: full, it loads the stage the level select chose (1 "Stage_1", 2 "Stage_2",
// 3 "Stage_3").
#include "core/TimedBar.h"

class PlayLoadingBar : public TimedBar {
  public:
    int stageno = 0;

    // The scene for a stage number; a number outside 1 to 3 (no stage chosen) drives the day stage,
    // so a full bar always leads on instead of standing full for ever.
    static const char* stageFor(int stageno);

  protected:
    void markers() override { adMarkers(); }
    void onFull() override;

  private:
    bool warned_ = false;
};

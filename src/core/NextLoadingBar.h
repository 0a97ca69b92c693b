#pragma once
// Leaving a stage: full, it notes the stage's build index under "levelnext" and loads "MainMenu".
#include "core/TimedBar.h"

class NextLoadingBar : public TimedBar {
  protected:
    void markers() override { adMarkers(); }
    void onFull() override;
};

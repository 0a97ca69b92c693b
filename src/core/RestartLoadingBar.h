#pragma once
// Full, it loads the scene it is in again, by its build index.
#include "core/TimedBar.h"

class RestartLoadingBar : public TimedBar {
  protected:
    void markers() override { adMarkers(); }
    void onFull() override;
};

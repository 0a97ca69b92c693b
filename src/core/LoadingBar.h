#pragma once
// Full, it loads the scene at build index 1. No markers.
#include "core/TimedBar.h"

class LoadingBar : public TimedBar {
  protected:
    void markers() override {}
    void onFull() override;
};

#pragma once
// The splash screen's bar: full, it loads the menu by its name "MainMenu".
#include "core/TimedBar.h"

class SplashLoadingBar : public TimedBar {
  protected:
    bool blankBeforeSign() const override { return true; }
    void markers() override;
    void onFull() override;
};

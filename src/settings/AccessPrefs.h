#pragma once
// The settings' Access page: text size, a high-contrast HUD and reduced motion (no camera roll or
// shake). Every change is stored and applied at once.
#include "platform/object/object.h"

class AccessPrefs : public zv::Component {
  public:
    zv::Ref<zv::Object> textSizeLabel, contrastLabel, motionLabel;  // Texts

    void start() override;

    void biggerText();  // 25 points more, up to 200 %
    void smallerText();  // 25 points less, down to 75 %
    void toggleContrast();
    void toggleMotion();

  private:
    void stepText(int by);
    void show();
};

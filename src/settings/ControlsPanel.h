#pragma once
// The settings' Keys page: every control's two keys and gamepad input, each slot a button that takes
// the next key (or pad input) pressed. Inputs that hold two controls are shown in red and named below.
#include <vector>

#include "platform/object/object.h"

class ControlsPanel : public zv::Component {
  public:
    // Nine controls x three slots (key, key, pad), in the engine's control order; each slot has a Text.
    std::vector<zv::Ref<zv::Object>> slots;
    zv::Ref<zv::Object> conflictLabel;  // a Text: which input holds which two controls

    void start() override;
    void update() override;
    void onDisable() override;

    // Slot n = control * 3 + slot: waits for the input to bind there; the same slot again stops waiting.
    void rebind(int n);
    void defaults();

  private:
    void refresh();
    bool waiting_ = false;
};

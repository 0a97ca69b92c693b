#pragma once
// The mode of the next run ("selectedMode": 0 career, 1 infinite, 2 free ride) and its markers.
#include <vector>

#include "platform/object/object.h"

class ModeController : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> highlighters;  // one marker per mode button, by mode number
    int slectedMode = 0;

    void start() override;
    void selectMode(int mode);
    void DoubleTapSelectMode(int mode);
};

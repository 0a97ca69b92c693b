#pragma once
// A career level whose mission has a time limit: its countdown is shown only in a career run of one of
// `levels`. The countdowns fail the run when their minutes are up, so they stay hidden everywhere else.
#include <vector>

#include "platform/object/object.h"

class TimedMission : public zv::Component {
  public:
    std::vector<int> levels;  // "selectedLevel" values
    zv::Ref<zv::Object> countdown;  // hidden in the scene

    void start() override;
};

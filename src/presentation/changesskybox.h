#pragma once
// Changes the sky twice, `waitTime` apart, after the scene starts.
#include <vector>

#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class changesskybox : public zv::Component {
  public:
    float waitTime = 3;
    std::vector<zv::Color> otherskybox;

    void start() override;

  private:
    zv::Seq WaitAndPrint();
};

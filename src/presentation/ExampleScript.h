#pragma once
// Logs a gradient's colour a quarter of the way along. The gradient is its colour keys, evenly spaced.
#include <vector>

#include "platform/object/object.h"

class ExampleScript : public zv::Component {
  public:
    std::vector<zv::Color> gradient;
    void start() override;
    static zv::Color evaluate(const std::vector<zv::Color>& keys, float t);
};

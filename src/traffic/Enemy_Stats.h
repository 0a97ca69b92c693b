#pragma once
// An enemy vehicle's health as a whole number, for the scene; it does nothing by itself.
#include "platform/object/object.h"

class Enemy_Stats : public zv::Component {
  public:
    int Enemy_health = 100;
};

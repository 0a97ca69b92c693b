#pragma once
// The settings panel's pages behind its tabs: one page shows, the others hide.
#include <vector>

#include "platform/object/object.h"

class SettingsPages : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> pages;

    void show(int page);  // any other index changes nothing
};

#pragma once
// The road pool: a fixed row of road pieces for the stored environment, each piece that falls behind the
// camera moved to the front of the row.
#include <vector>

#include "platform/object/object.h"

struct RoadObjects {
    zv::Ref<zv::Object> roadObject;  // a piece template
};

class RoadPooling : public zv::Component {
  public:
    zv::Ref<zv::Object> reference;  // the main camera
    bool animateNow = true;
    int roadAmountInPool = 10;
    std::vector<float> roadLength;  // metres along z, per template
    int asphaltLayer = 0;  // layer mask of the renderers that measure a piece
    std::vector<RoadObjects> MineroadObjects1, MineroadObjects2, MineroadObjects3, MineroadObjects4,
        MineroadObjects5, MineroadObjects6, MineroadObjects7, MineroadObjects8, MineroadObjects9,
        MineroadObjects10;
    std::vector<RoadObjects> roadObjects;  // the set in use
    std::vector<zv::Ref<zv::Object>> roads;  // in creation order
    float roadWidth = 13.5f;
    int index = 0;

    // Environment 0 to 9 selects set e + 1; any other value set 1.
    const std::vector<RoadObjects>& setFor(int env) const;

    void start() override;
    void update() override;

  private:
    struct Extent {
        float back = 0, front = 0;  // z of the piece's ends relative to its own position
    };
    bool measure(zv::Object& tmpl, Extent& out);
    void advance();

    std::vector<Extent> extents_;  // per template
    std::vector<int> templateOf_;  // per piece
    int front_ = -1;  // the piece at the far end of the row
    bool warned_ = false;
};

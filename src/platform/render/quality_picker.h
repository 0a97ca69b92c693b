#pragma once
// The settings panel's graphics quality: three buttons store 0 low, 1 medium or 2 high under the
// renderer's key, and the chosen one's mark shows. The renderer reads the key every frame, so a
// choice shows at once and is kept for the next launch.
#include <vector>

#include "platform/object/object.h"

namespace zv {

class QualityPicker : public Component {
  public:
    std::vector<Ref<Object>> marks;  // one per level, low first

    void awake() override;
    void choose(int level);
    int chosen() const;

  private:
    void showMark(int level);
};

}  // namespace zv

#pragma once
// What the five timed loading bars share: the bar fills over `loadingTime`, shows its percentage, logs
// its one-shot markers and, once full, performs its own load on every frame until the scene goes.
#include <string>

#include "platform/object/object.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

class TimedBar : public zv::Component {
  public:
    float loadingTime = 0;  // seconds to fill
    zv::Ref<zv::Slider> loadingBar;  // range 0 to 1
    zv::Ref<zv::Text> percent;
    bool ads = false, ads_1 = false;  // one-shot markers of the log lines

    float value() const { return value_; }

    void start() override;
    void update() override;

    // One frame's growth of a bar that fills in `seconds`. A bar with no time to fill is full at once:
    // dt / 0 would be 0 / 0 on a first frame of no time, and a NaN bar never fills.
    static float fillStep(float dt, float seconds) { return seconds > 0 ? dt / seconds : 1.0f; }
    // "46%", or "46 %" with the blank: the value times 100, rounded half away from zero.
    static std::string percentText(float value, bool blank);

  protected:
    virtual bool blankBeforeSign() const { return false; }
    virtual void markers() = 0;
    virtual void onFull() = 0;
    // "Ad" when the bar first passes 0.05 and again when it first passes 0.4.
    void adMarkers();

  private:
    float value_ = 0;
};

// The fields every bar has, for its registration block.
template <class T>
void describeTimedBar(zv::TypeBuilder<T>& t, bool withAdsMarker, bool withSecondMarker) {
    t.field("loadingTime", static_cast<float T::*>(&TimedBar::loadingTime));
    t.field("loadingBar", static_cast<zv::Ref<zv::Slider> T::*>(&TimedBar::loadingBar));
    t.field("percent", static_cast<zv::Ref<zv::Text> T::*>(&TimedBar::percent));
    if (withAdsMarker) t.field("ads", static_cast<bool T::*>(&TimedBar::ads));
    if (withSecondMarker) t.field("ads_1", static_cast<bool T::*>(&TimedBar::ads_1));
}

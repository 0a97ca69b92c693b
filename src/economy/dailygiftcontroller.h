#pragma once
// The daily gift: one cash gift per calendar day, more for each day of an unbroken streak. The streak
// cycles through its days (100 to 500 cash); a missed day starts it again at day 1. The menu opens the
// gift panel by itself one second after it starts when today's gift is still to be claimed.
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/services/system.h"

class MenuController;
class dailybonus;

class dailygiftcontroller : public zv::Component {
  public:
    // Year 1 stands for "never claimed": no today or yesterday is ever that date.
    static constexpr zv::DateTime kNever{1, 1, 1, 0, 0, 0};

    zv::DateTime lastgiftdatetime = kNever;
    int dayscount = 0;  // 0-based: the gift claimable next is day dayscount + 1
    int maxdaycount = 5;  // the streak's cycle: after its last day the counter returns to 0
    bool canusergetgift = false;
    std::string daytext = "DAY 1";
    std::string gifttext;
    std::function<void(int)> onuserwantgift;  // called with the counter before it advances
    std::vector<zv::Ref<dailybonus>> items;  // the day items, in hierarchy order
    zv::Ref<zv::AudioSource> source;
    zv::Ref<MenuController> mainscript;

    void start() override;

    void load();
    void save();
    void MyStart(std::function<void(int)> callback, int maxdayscount);
    void daily();
    void setinfos();
    void GetGift();
    void callstart() {}

    // The cash a day pays, by its 0-based counter; 0 outside the streak's five days.
    static int rewardFor(int d);

  private:
    void reward(int d);
    zv::Seq openWhenDue();
};

#pragma once
// One day of the daily gift's streak: its day and amount labels, the claimed mark and the claim button.
#include <string>

#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class dailygiftcontroller;

class dailybonus : public zv::Component {
  public:
    zv::Ref<dailygiftcontroller> controller;  // set by setinfo
    zv::Ref<zv::Text> day, giftinfo;
    zv::Ref<zv::Object> giftedtext;  // marks the day as already claimed
    zv::Ref<zv::Object> getgiftbutton;

    // status 0: a day ahead, 1: today's gift, 2: claimed; any other changes no visibility.
    void setinfo(dailygiftcontroller* owner, const std::string& daytext, const std::string& info, int status);
    void status0();
    void status1();
    void status2();
    void onclickgetgift();
};

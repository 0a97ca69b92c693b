/*
 * Turns the status handed to setinfo into what one day item shows, and sends a press of its claim
 * button back to the controller, whose GetGift decides whether anything is paid.
 */
#include "economy/dailybonus.h"

#include "economy/dailygiftcontroller.h"
#include "platform/scene/registry.h"

void dailybonus::setinfo(dailygiftcontroller* owner, const std::string& daytext, const std::string& info,
                         int status) {
    controller = zv::Ref<dailygiftcontroller>(owner);
    if (zv::Text* t = day.get()) t->text = daytext;
    if (zv::Text* t = giftinfo.get()) t->text = info;
    switch (status) {
        case 0:
            status0();
            break;
        case 1:
            status1();
            break;
        case 2:
            status2();
            break;
        default:
            break;
    }
}

// Each status sets both objects, so an item going from claimable to claimed keeps nothing of its
// former look.
void dailybonus::status0() {
    zv::setActive(giftedtext, false);
    zv::setActive(getgiftbutton, false);
}
void dailybonus::status1() {
    zv::setActive(giftedtext, false);
    zv::setActive(getgiftbutton, true);
}
void dailybonus::status2() {
    zv::setActive(giftedtext, true);
    zv::setActive(getgiftbutton, false);
}

void dailybonus::onclickgetgift() {
    // No day is passed: the controller pays by its own counter.
    if (dailygiftcontroller* c = controller.get()) c->GetGift();
}

ZV_COMPONENT(dailybonus) {
    ZV_FIELDS(controller, day, giftinfo, giftedtext, getgiftbutton);
    ZV_HANDLERS(status0, status1, status2, onclickgetgift);
}

#include "economy/dailygiftcontroller.h"

#include <string>
#include <utility>
#include <vector>

#include "core/SaveKeys.h"
#include "economy/dailybonus.h"
#include "menus/MenuController.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void dailygiftcontroller::start() {
    load();
    // Out panels are inactive in this engine, and the day items sit in one: take them shown or not.
    std::vector<dailybonus*> found;
    object().getComponentsInChildren(found, true);
    items.assign(found.begin(), found.end());
    daily();
    startSequence(openWhenDue());
}

zv::Seq dailygiftcontroller::openWhenDue() {
    co_await zv::wait(1);
    if (canusergetgift)
        if (MenuController* m = mainscript.get()) m->OnButton_UpperEdge1();
}

void dailygiftcontroller::load() {
    dayscount = Prefs::GetInt(Key::dayscount);
    // Counters of older saves ran past the cycle (a dead sixth day): they start the cycle again.
    if (dayscount < 0 || dayscount >= maxdaycount) dayscount = 0;
    lastgiftdatetime = kNever;
    if (Prefs::HasKey(Key::lastgiftdatetime)) {
        std::string text = Prefs::GetString(Key::lastgiftdatetime);
        zv::DateTime d;
        // Only a whole ISO date is read; older long-date texts (culture-dependent) and anything garbled
        // count as no gift ever claimed, and the next claim writes an ISO date over them.
        if (text.size() == 10 && zv::parseDateTime(text, d))
            lastgiftdatetime = d;
        else
            zv::log("dailygiftcontroller: unreadable gift date '" + text + "', read as never claimed");
    }
    zv::DateTime now = zv::Clock::now();
    if (lastgiftdatetime.dayNumber() == now.dayNumber() - 1) zv::log("ho gyea ha");
}

void dailygiftcontroller::save() {
    Prefs::SetInt(Key::dayscount, dayscount);
    if (lastgiftdatetime.dayNumber() != kNever.dayNumber())
        Prefs::SetString(Key::lastgiftdatetime, lastgiftdatetime.isoDate());
    zv::log("dailygiftcontroller: day " + std::to_string(dayscount) + ", last gift " +
            Prefs::GetString(Key::lastgiftdatetime));
}

void dailygiftcontroller::MyStart(std::function<void(int)> callback, int /*maxdayscount*/) {
    if (callback) onuserwantgift = std::move(callback);
    // Whole dates, year included: a claim a year ago neither continues nor blocks a streak.
    const int64_t today = zv::Clock::now().dayNumber();
    const int64_t last = lastgiftdatetime.dayNumber();
    if (last == today - 1) {
        canusergetgift = true;
    } else if (last == today) {
        canusergetgift = false;
    } else {
        dayscount = 0;
        canusergetgift = true;
    }
    setinfos();
}

void dailygiftcontroller::daily() {
    MyStart([this](int d) { reward(d); }, maxdaycount);
}

void dailygiftcontroller::setinfos() {
    for (int k = 0; k < static_cast<int>(items.size()); ++k) {
        int status = k == dayscount && canusergetgift ? 1 : k < dayscount ? 2 : 0;
        dailybonus* item = items[k].get();
        if (!item) continue;
        item->setinfo(this, std::to_string(k + 1) + " " + daytext,
                      std::to_string(100 * (k + 1)) + " " + gifttext, status);
    }
}

void dailygiftcontroller::GetGift() {
    if (canusergetgift) {
        if (onuserwantgift) onuserwantgift(dayscount);
        dayscount = dayscount + 1 == maxdaycount ? 0 : dayscount + 1;
        lastgiftdatetime = zv::Clock::now();
        canusergetgift = false;
    }
    save();
    setinfos();
}

int dailygiftcontroller::rewardFor(int d) {
    return d >= 0 && d <= 4 ? 100 * (d + 1) : 0;
}

void dailygiftcontroller::reward(int d) {
    int amount = rewardFor(d);
    if (amount == 0) return;
    Prefs::SetInt(Key::Cash, Prefs::GetInt(Key::Cash) + amount);
    if (zv::AudioSource* s = source.get()) s->play();
}

ZV_COMPONENT(dailygiftcontroller) {
    ZV_FIELDS(dayscount, maxdaycount, canusergetgift, daytext, gifttext, source, mainscript);
    ZV_HANDLERS(GetGift, callstart);
}

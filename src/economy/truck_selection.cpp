/*
 * Steps through a list of trucks and keeps purchases and choices in Prefs. The arrow handlers swap
 * the visible truck and move i, from which update derives the arrows and the price label each
 * frame. A purchase lowers totalScore and sets the truck's flag; disablebye then reads both back
 * to refresh the score and hide what sold it.
 */
#include "economy/truck_selection.h"

#include <charconv>

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;
using zv::setActive;

std::string truck_selection::priceLabel(int index) {
    // The upper bound also keeps the index inside kPrice's six entries.
    if (index <= 0 || index > 5) return " ";
    return "Price:" + std::to_string(kPrice[index]);
}

std::string truck_selection::general(float v) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    // to_chars writes no terminating null, so the string is cut at the end pointer it returns.
    return std::string(b, r.ptr);
}

void truck_selection::click() {
    if (zv::AudioSource* s = source.get()) {
        s->setEnabled(true);
        s->play();
    }
}

void truck_selection::show(int index, bool on) {
    if (index < 0) return;
    // Each list has its own bound check, so a truck without an info entry still shows.
    if (static_cast<size_t>(index) < trucks.size()) setActive(trucks[index], on);
    if (static_cast<size_t>(index) < truckinfo.size()) setActive(truckinfo[index], on);
}

void truck_selection::start() {
    if (!truckinfo.empty()) setActive(truckinfo[0], true);
    if (zv::Text* t = ScoreText.get()) t->text = std::to_string(Prefs::GetInt(Key::totalScore));
    if (zv::Text* t = CashText.get()) t->text = std::to_string(Prefs::GetInt(Key::totalCash));
    if (zv::Text* t = timetext.get()) t->text = general(Prefs::GetFloat(Key::totaltime));
    if (zv::Text* t = distancetext.get()) t->text = general(Prefs::GetFloat(Key::totaldistance));
    disablebye();
    source = getComponent<zv::AudioSource>();
}

void truck_selection::disablebye() {
    if (zv::Text* t = ScoreText.get()) t->text = std::to_string(Prefs::GetInt(Key::totalScore));
    // Entry k - 1 belongs to truck k: flag 3 hides bye3 and money_2. The last two have no money
    // object, hence the null check below.
    const std::pair<ObjRef*, ObjRef*> sellers[] = {{&bye1, &money},   {&bye2, &money_1}, {&bye3, &money_2},
                                                   {&bye4, &money_3}, {&bye5, nullptr},  {&bye6, nullptr}};
    for (int k = 1; k <= 6; ++k)
        if (Prefs::GetInt(*Key::truck.at(k)) == 1) {
            setActive(*sellers[k - 1].first, false);
            if (sellers[k - 1].second) setActive(*sellers[k - 1].second, false);
        }
}

void truck_selection::update() {
    const int last = static_cast<int>(trucks.size()) - 1;
    setActive(btnPre, i != 0);
    setActive(btnNext, i != last);
    // Trucks 0, 1 and 5 share priz; the blank written for truck 0 clears truck 1's price after a
    // step back.
    zv::Ref<zv::Text>* labels[] = {&priz, &priz, &priz_1, &priz_2, &priz_3, &priz};
    if (i >= 0 && i <= 5)
        if (zv::Text* t = labels[i]->get()) t->text = priceLabel(i);
}

void truck_selection::nextTruck() {
    // Returns before the click, so a press at the last truck is silent: with six trucks, i = 5
    // gives 6 >= 6.
    if (i + 1 >= static_cast<int>(trucks.size())) return;
    click();
    show(i, false);
    show(i + 1, true);
    setActive(btnPre, true);
    ++i;
}

void truck_selection::preTruck() {
    if (i <= 0) return;
    click();
    show(i, false);
    show(i - 1, true);
    --i;
}

void truck_selection::buy(int truck) {
    const int price = kPrice[truck];
    const int score = Prefs::GetInt(Key::totalScore);
    // An exact score is enough: 25000 points buy truck 3 and leave 0.
    if (score < price) return;
    click();
    Prefs::SetInt(Key::totalScore, score - price);
    Prefs::SetInt(*Key::truck.at(truck), 1);
    disablebye();
}

void truck_selection::select(int truck) {
    Prefs::SetInt(Key::truckSelected, truck);
}

void truck_selection::chooseModel(int model) {
    click();
    Prefs::SetInt(Key::car, model);
}

ZV_COMPONENT(truck_selection) {
    ZV_FIELDS(trucks, truckinfo, bye1, bye2, bye3, bye4, bye5, bye6, i, btnNext, btnPre, ScoreText, CashText,
              timetext, distancetext, priz, priz_1, priz_2, priz_3, money, money_1, money_2, money_3, source);
    ZV_HANDLERS(nextTruck, preTruck, btnBuy1, btnBuy2, btnBuy3, btnBuy4, btnBuy5, select1, select2, select3,
                select4, select5, Car_1, Car_2, Car_3, Car_4, Car_5, btnBack, disablebye);
}

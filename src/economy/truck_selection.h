#pragma once
// The truck shop: six trucks on show one at a time, lifetime totals, five trucks sold for score points
// ("totalScore"), and the last truck and model chosen.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class truck_selection : public zv::Component {
  public:
    using ObjRef = zv::Ref<zv::Object>;
    std::vector<ObjRef> trucks, truckinfo;
    ObjRef bye1, bye2, bye3, bye4, bye5, bye6;
    int i = 0;
    ObjRef btnNext, btnPre;
    zv::Ref<zv::Text> ScoreText, CashText, timetext, distancetext;
    zv::Ref<zv::Text> priz, priz_1, priz_2, priz_3;
    ObjRef money, money_1, money_2, money_3;
    zv::Ref<zv::AudioSource> source;

    // Score points trucks 1 to 5 cost; the label of a truck shows exactly what its button charges.
    static constexpr int kPrice[6] = {0, 100, 200, 25000, 30000, 50000};
    // "Price:25000", or " " for the free truck.
    static std::string priceLabel(int index);
    // A float the way the shop shows it: the shortest text that reads back the same ("12.5", "3").
    static std::string general(float v);

    void nextTruck();
    void preTruck();
    void btnBuy1() { buy(1); }
    void btnBuy2() { buy(2); }
    void btnBuy3() { buy(3); }
    void btnBuy4() { buy(4); }
    void btnBuy5() { buy(5); }
    void select1() { select(1); }
    void select2() { select(2); }
    void select3() { select(3); }
    void select4() { select(4); }
    void select5() { select(5); }
    void Car_1() { chooseModel(1); }
    void Car_2() { chooseModel(2); }
    void Car_3() { chooseModel(3); }
    void Car_4() { chooseModel(4); }
    void Car_5() { chooseModel(5); }
    void btnBack() {}
    void disablebye();

    void start() override;
    void update() override;

  private:
    void click();
    void show(int index, bool on);
    void buy(int truck);
    void select(int truck);
    void chooseModel(int model);
};

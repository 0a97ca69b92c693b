#pragma once
// The menu's garage: shows one vehicle at a time, steps through them with two arrows or jumps to one
// with its button, and stores the choice under "SelectedPlayerCarIndex". Seeds the cash on the very
// first start of an installation. Buying is the menu's business, not the garage's.
#include <vector>

#include "platform/object/object.h"

class My_Garage : public zv::Component {
  public:
    // Equal lengths, index = vehicle index everywhere else.
    std::vector<zv::Ref<zv::Object>> player_cars, player_car_highlighter, player_car_info, paihay;
    int selected_car_index = 0;
    zv::Ref<zv::Object> arrow_next_car, arrow_prev_car;
    int starting_cash_for_testing = 0;  // cash granted on the very first run

    void start() override;
    void update() override;

    void btn_next_car();
    void btn_pre_car();
    void Select_car1();
    void Select_car12();
    void Select_car13();
    void Select_car14();

  private:
    void showVehicle(int i, bool on);
    void step(int by);
    void select(int i);
};

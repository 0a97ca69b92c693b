/*
 * Switches the garage display between vehicles and saves the chosen index. Four lists share that
 * index, and both stepping and direct selection change them together through showVehicle. Each
 * frame update sets the two arrows from the same index, which is what keeps stepping inside the
 * list.
 */
#include "economy/My_Garage.h"

#include "core/SaveKeys.h"
#include "menus/menu_rules.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void My_Garage::start() {
    menu::setAll(player_cars, false);
    // A missing key reads 0, so the first visit enters here; the 1 written below keeps later
    // visits from resetting the cash and the chosen car.
    if (Prefs::GetInt(Key::firsttimesync) <= 0) {
        // Once per installation, whatever happens to the cash later.
        Prefs::SetInt(Key::Cash, starting_cash_for_testing);
        Prefs::SetInt(Key::firsttimesync, 1);
        selected_car_index = 0;
        Prefs::SetInt(Key::SelectedPlayerCarIndex, 0);
    }
    if (zv::Object* o = menu::at(player_cars, Prefs::GetInt(Key::SelectedPlayerCarIndex))) o->setActive(true);
}

void My_Garage::update() {
    // The arrows are the only guard of the ends: stepping itself does not test the bounds.
    int last = static_cast<int>(player_cars.size()) - 1;
    // With four cars, index 0 hides the previous arrow, index 3 hides the next one, and 1 and 2
    // show both.
    if (selected_car_index == 0) {
        zv::setActive(arrow_prev_car, false);
        zv::setActive(arrow_next_car, true);
    } else if (selected_car_index == last) {
        zv::setActive(arrow_prev_car, true);
        zv::setActive(arrow_next_car, false);
    } else {
        zv::setActive(arrow_prev_car, true);
        zv::setActive(arrow_next_car, true);
    }
}

void My_Garage::showVehicle(int i, bool on) {
    // A null from menu::at is skipped, so a list with no object at this index does not stop the
    // others.
    for (const auto* row : {&player_cars, &player_car_highlighter, &player_car_info, &paihay})
        if (zv::Object* o = menu::at(*row, i)) o->setActive(on);
}

void My_Garage::step(int by) {
    // The old vehicle must be hidden while the index still names it. From index 1, step(1) hides
    // 1, saves 2 and shows 2.
    showVehicle(selected_car_index, false);
    selected_car_index += by;
    Prefs::SetInt(Key::SelectedPlayerCarIndex, selected_car_index);
    showVehicle(selected_car_index, true);
}

void My_Garage::btn_next_car() {
    step(1);
}
void My_Garage::btn_pre_car() {
    step(-1);
}

void My_Garage::select(int i) {
    // Hides every vehicle, not just the current one, so the result does not depend on which was
    // showing.
    for (int v = 0; v < static_cast<int>(player_cars.size()); ++v)
        showVehicle(v, false);
    selected_car_index = i;
    Prefs::SetInt(Key::SelectedPlayerCarIndex, i);
    showVehicle(i, true);
}

// The numbers in these handler names are not indexes: Select_car1 picks 0, Select_car12 picks 1,
// Select_car13 picks 2 and Select_car14 picks 3.
void My_Garage::Select_car1() {
    select(0);
}
void My_Garage::Select_car12() {
    select(1);
}
void My_Garage::Select_car13() {
    select(2);
}
void My_Garage::Select_car14() {
    select(3);
}

ZV_COMPONENT(My_Garage) {
    ZV_FIELDS(player_cars, player_car_highlighter, player_car_info, paihay, selected_car_index,
              arrow_next_car, arrow_prev_car, starting_cash_for_testing);
    ZV_HANDLERS(btn_next_car, btn_pre_car, Select_car1, Select_car12, Select_car13, Select_car14);
}

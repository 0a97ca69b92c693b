#pragma once
// Whole numbers in the custom patterns the game's labels use: "0" digit placeholders set the minimum
// number of digits ("00" shows 7 as "07"), "#" placeholders add none, and a "," between placeholders
// groups the digits by three with the culture's group separator. "#,#" thus shows 1500 as "1,500"
// and 0 as an empty text.
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// The culture's group separator: a comma unless a front end sets another.
char groupSeparator();
void setGroupSeparator(char c);

// Writes into `out`, reusing its buffer: no allocation once it has grown to the longest text.
void formatNumber(std::string& out, int64_t value, std::string_view pattern);

}  // namespace zv

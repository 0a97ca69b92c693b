#pragma once
// Short messages for the player (saved progress could not be read, and the like): the desktop shows
// the newest one on screen for a few seconds. Also logged.
#include <string>
#include <string_view>

namespace zv {

void notify(std::string_view text, double seconds = 5);
// The message to show now, or empty.
std::string currentNotice();

}  // namespace zv

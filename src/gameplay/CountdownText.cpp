/*
 * Splits a number of seconds into whole minutes and seconds and writes them as padded text; 125.7
 * gives 2 and 5, "02:05".
 */
#include "gameplay/CountdownText.h"

#include <cmath>
#include <cstdio>

void showCountdown(zv::Text* text, float timeLeft, float& mins, float& secs) {
    mins = std::floor(timeLeft / 60);
    secs = std::floor(std::fmod(timeLeft, 60.0f));
    if (!text) return;
    char b[32];
    int n = std::snprintf(b, sizeof b, "%02d:%02d", static_cast<int>(mins), static_cast<int>(secs));
    text->text.assign(b, static_cast<size_t>(n));
}

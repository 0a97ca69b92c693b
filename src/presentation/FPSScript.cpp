/*
 * Sums a rate per frame in update(); FPS(), repeated by name, turns the sums into text and colour
 * and clears them, and onGUI() draws what it left.
 */
#include "presentation/FPSScript.h"

#include <algorithm>
#include <cstdio>

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void FPSScript::start() {
    invokeRepeating("FPS", 0, frequency);
}

void FPSScript::update() {
    float dt = zv::Time::deltaTime();
    // A paused frame has no duration: 0 / 0 would turn the average into "NaN FPS".
    if (dt <= 0) return;
    // Dividing the time scale by the scaled frame time gives the real rate: 0.5 / 0.01 is 50.
    accum += zv::Time::timeScale() / dt;
    frames += 1;
}

zv::Color FPSScript::colorFor(float fps) {
    if (fps >= 30) return {0, 1, 0, 1};
    // Exactly 30 is green, and exactly 10 falls through to yellow.
    if (fps > 10) return {1, 0, 0, 1};
    return {1, 0.92f, 0.016f, 1};
}

std::string FPSScript::format(float fps, int decimals) {
    char buf[64];
    // The limit of 10 decimals keeps even the largest float within the 64 bytes.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 10), static_cast<double>(fps));
    return buf;
}

void FPSScript::FPS() {
    if (frames == 0) return;  // no frame counted since the last tick (paused): the last value stays
    float fps = accum / static_cast<float>(frames);
    sFPS = format(fps, nbDecimal);
    color = colorFor(fps);
    accum = 0;
    frames = 0;
}

void FPSScript::onGUI() {
    zv::Gui::setColor(updateColor ? color : zv::Color{1, 1, 1, 1});
    // The returned rectangle is kept so that a drag carries over to the next draw.
    startRect = zv::Gui::window(
        0, startRect,
        [this](int) {
            zv::Gui::label({0, 0, startRect.width, startRect.height}, sFPS + " FPS");
            if (allowDrag) zv::Gui::dragWindow({0, 0, 100000, 100000});
        },
        "");
}

ZV_COMPONENT(FPSScript) {
    ZV_FIELDS(updateColor, allowDrag, startRect, frequency, nbDecimal, color, sFPS, accum, frames);
    ZV_HANDLERS(FPS);
}

/*
 * Draws a dial with a turning needle. When following the player, update takes the speed that
 * playerControler published in its lateUpdate; onGUI then turns it into an angle and draws the
 * dial first, so the needle lies on top.
 */
#include "gameplay/Speedo.h"

#include "gameplay/playerControler.h"
#include "platform/scene/registry.h"
#include "platform/ui/gui.h"
#include "platform/ui/sprites.h"

float Speedo::needleAngle() const {
    // With stopAngle -30, topSpeedAngle 210 and topSpeed 200, a speed of 50 gives 0.25 and so 30
    // degrees. topSpeed has to be above 0 for the fraction to mean anything.
    return zv::lerp(stopAngle, topSpeedAngle, zv::clamp01(speed / topSpeed));
}

void Speedo::update() {
    if (followPlayer) speed = playerControler::pc_speed;
}

void Speedo::onGUI() {
    const zv::SpriteInfo* dial = zv::Sprites::find(dialTex);
    const zv::SpriteInfo* needle = zv::Sprites::find(needleTex);
    float dw = dial ? static_cast<float>(dial->width) : 0, dh = dial ? static_cast<float>(dial->height) : 0;
    zv::Gui::drawTexture({dialPos.x, dialPos.y, dw, dh}, dialTex);
    // Integer halves, as the dial's pixel grid has them.
    zv::Vec2 pivot{dialPos.x + static_cast<float>(static_cast<int>(dw) / 2),
                   dialPos.y + static_cast<float>(static_cast<int>(dh) / 2)};
    float nw = needle ? static_cast<float>(needle->width) : 0,
          nh = needle ? static_cast<float>(needle->height) : 0;
    // The rotation would also turn whatever is drawn later, so the state is saved here and
    // restored after the needle.
    zv::Gui::pushState();
    zv::Gui::rotateAroundPivot(needleAngle(), pivot);
    // The middle of the needle's left edge sits on the pivot: a needle 10 high starts 5 above it.
    zv::Gui::drawTexture({pivot.x, pivot.y - nh / 2, nw, nh}, needleTex);
    zv::Gui::popState();
}

ZV_COMPONENT(Speedo) {
    ZV_FIELDS(dialTex, needleTex, dialPos, topSpeed, stopAngle, topSpeedAngle, speed, followPlayer);
}
ZV_COMPONENT(My_speedo) {
    ZV_FIELDS(dialTex, needleTex, dialPos, topSpeed, stopAngle, topSpeedAngle, speed, followPlayer);
}

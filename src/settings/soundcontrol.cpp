#include "settings/soundcontrol.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void soundcontrol::start() {
    src = getComponent<zv::AudioSource>();
    Prefs::InitIfMissing(Key::CurVol);
    savedVol_ = Prefs::GetFloat(Key::CurVol);
    if (zv::AudioSource* s = src.get()) s->setVolume(savedVol_);
    Prefs::InitIfMissing(Key::CurVolALL);
    src2 = savedAll_ = Prefs::GetFloat(Key::CurVolALL);
    // Values first, listeners after: setting up fires nothing.
    if (zv::Slider* s = slider.get()) {
        s->setValue(src ? src->volume : savedVol_);
        s->onValueChanged.push_back(zv::Binding::to(*this, "ValueChangeCheck"));
    }
    if (zv::Slider* s = slider2.get()) {
        s->setValue(src2);
        s->onValueChanged.push_back(zv::Binding::to(*this, "ValueChangeCheckAlll"));
    }
}

void soundcontrol::ValueChangeCheck(float value) {
    if (zv::AudioSource* s = src.get()) s->setVolume(value);
}

// The slider hands over its new value, so the master volume heard is the one stored, at once.
void soundcontrol::ValueChangeCheckAlll(float value) {
    savedAll_ = value;
    Prefs::SetFloat(Key::CurVolALL, value);
    zv::AudioListener::setVolume(value);
}

void soundcontrol::update() {
    // Only a change is written, and the frame's commit saves it: an idle settings screen leaves the
    // store nothing to do.
    if (zv::AudioSource* s = src.get(); s && s->volume != savedVol_) {
        savedVol_ = s->volume;
        Prefs::SetFloat(Key::CurVol, savedVol_);
    }
    if (zv::Slider* s = slider2.get(); s && s->value() != savedAll_) {
        savedAll_ = s->value();
        Prefs::SetFloat(Key::CurVolALL, savedAll_);
    }
}

ZV_COMPONENT(soundcontrol) {
    ZV_FIELDS(src, slider, slider2, src2);
    ZV_HANDLERS(ValueChangeCheck, ValueChangeCheckAlll);
}

/*
 * Shows and edits a table of input bindings, three slots to a control. rebind asks
 * zv::BindingCapture to listen for one slot, update polls for the result and saves it, and refresh
 * rewrites the texts from the current settings and the capture state. waiting_ records that this
 * panel began a capture, which lets update notice one that ended without a result.
 */
#include "settings/ControlsPanel.h"

#include "platform/input/player_settings.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"
#include "settings/PlayerPrefs.h"

namespace {
constexpr int kSlots = 3;
constexpr zv::Color kPlain{1, 1, 1, 1}, kClash{1, 0.35f, 0.3f, 1}, kWaiting{1, 0.85f, 0.3f, 1};

// Tells whether the input in this slot of a is also bound in b. A key is compared with both keys
// of b, a pad input with the pad alone. An unset input (key 0 or PadInput::None) matches nothing,
// so two empty slots don't clash.
bool sameInput(const zv::ControlBinding& a, int slot, const zv::ControlBinding& b) {
    if (slot == 2) return a.pad.kind != zv::PadInput::None && a.pad == b.pad;
    int k = a.keys[slot];
    return k && (k == b.keys[0] || k == b.keys[1]);
}
}  // namespace

void ControlsPanel::start() {
    refresh();
}

void ControlsPanel::update() {
    zv::Control c;
    zv::BindingSlot s;
    if (zv::BindingCapture::takeDone(c, s)) {
        PlayerPrefs::saveBindings();
        waiting_ = false;
        refresh();
    } else if (waiting_ && !zv::BindingCapture::active()) {
        waiting_ = false;  // cancelled elsewhere
        refresh();
    }
}

void ControlsPanel::onDisable() {
    // Leaving the page while it waits: the next key is a key again, not a new binding.
    if (waiting_) zv::BindingCapture::cancel();
    waiting_ = false;
}

void ControlsPanel::rebind(int n) {
    // Slots are numbered control by control: 7 is control 2 (7 / 3), slot 1 (7 % 3), its second
    // key. The range is checked first because the casts below would accept any number.
    if (n < 0 || n >= zv::InputState::kControls * kSlots) return;
    auto c = static_cast<zv::Control>(n / kSlots);
    auto slot = static_cast<zv::BindingSlot>(n % kSlots);
    if (zv::BindingCapture::active() && zv::BindingCapture::control() == c &&
        zv::BindingCapture::slot() == slot) {
        zv::BindingCapture::cancel();
        waiting_ = false;
    } else {
        zv::BindingCapture::begin(c, slot);
        waiting_ = true;
    }
    refresh();
}

void ControlsPanel::defaults() {
    // A capture left running could still bind over one of the restored defaults.
    zv::BindingCapture::cancel();
    waiting_ = false;
    // Only the bindings are copied from the defaults; the loop leaves the other current settings
    // alone.
    const zv::PlayerSettings d = zv::PlayerSettings::defaults();
    for (int c = 0; c < zv::InputState::kControls; ++c)
        zv::PlayerSettings::current().bindings[c] = d.bindings[c];
    PlayerPrefs::saveBindings();
    refresh();
}

void ControlsPanel::refresh() {
    const zv::PlayerSettings& s = zv::PlayerSettings::current();
    std::string clash;
    for (int c = 0; c < zv::InputState::kControls; ++c) {
        const zv::ControlBinding& b = s.bindings[c];
        for (int slot = 0; slot < kSlots; ++slot) {
            size_t i = static_cast<size_t>(c * kSlots + slot);
            zv::Object* o = i < slots.size() ? slots[i].get() : nullptr;
            zv::Text* t = o ? o->getComponent<zv::Text>() : nullptr;
            // A slot without a Text is skipped whole, so a clash that would be reported from it
            // isn't named in the label.
            if (!t) continue;
            bool waiting = zv::BindingCapture::active() &&
                           static_cast<int>(zv::BindingCapture::control()) == c &&
                           static_cast<int>(zv::BindingCapture::slot()) == slot;
            std::string name = slot == 2 ? zv::padName(b.pad) : zv::keyName(b.keys[slot]);
            // The first other control that shares this input, or -1 for none.
            int other = -1;
            for (int o2 = 0; o2 < zv::InputState::kControls && other < 0; ++o2)
                if (o2 != c && sameInput(b, slot, s.bindings[o2])) other = o2;
            if (waiting) {
                t->text = slot == 2 ? "press a pad button" : "press a key";
                t->color = kWaiting;
            } else {
                t->text = name.empty() ? "-" : name;
                t->color = other >= 0 ? kClash : kPlain;
            }
            // Testing other > c names a pair from its lower control, and clash.empty() keeps the
            // first pair found. With controls 1 and 4 on one key the label is written at c = 1; at
            // c = 4 other is 1, so that slot only turns red.
            if (other > c && clash.empty())
                clash = name + " holds both " + zv::controlName(static_cast<zv::Control>(c)) + " and " +
                        zv::controlName(static_cast<zv::Control>(other));
        }
    }
    if (zv::Object* o = conflictLabel.get())
        if (auto* t = o->getComponent<zv::Text>()) t->text = clash;
}

ZV_COMPONENT(ControlsPanel) {
    ZV_FIELDS(slots, conflictLabel);
    ZV_HANDLERS(rebind, defaults);
}

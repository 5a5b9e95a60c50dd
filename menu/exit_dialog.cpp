/*
 * Keeps a dialog's wording and button place in step with kiosk mode, and fades a shade by a card's
 * distance from the origin. Both behaviours poll in update: the first acts only when the mode has
 * changed, the second works out its alpha afresh.
 */
#include "menu/exit_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/text/strings.h"

namespace game {

void KioskDialog::describe(th::ClassBuilder<KioskDialog>& c) {
    c.field("stay", &KioskDialog::stay)
        .field("title", &KioskDialog::title)
        .field("text", &KioskDialog::text)
        .field("titleKey", &KioskDialog::titleKey)
        .field("textKey", &KioskDialog::textKey);
}

void KioskDialog::start() {
    if (stay) stayX_ = stay.localPosition().x;
    if (title) titleOwn_ = title.label().key;
    if (text) textOwn_ = text.label().key;
    // Off is the mode the saved place and keys belong to, so the update below switches the dialog
    // at once if kiosk mode is already on.
    kiosk_ = false;
    update();
}

void KioskDialog::label(th::Obj o, const std::string& key) {
    if (!o || key.empty()) return;
    o.label().key = key;
    o.label().text = th::tr(key);
}

void KioskDialog::update() {
    bool k = engine().services().kiosk();
    if (k == kiosk_) return;
    kiosk_ = k;
    if (stay) {
        th::Vec3 p = stay.localPosition();
        stay.setLocalPosition({k ? 0.0f : stayX_, p.y, p.z});
    }
    label(title, k ? titleKey : titleOwn_);
    label(text, k ? textKey : textOwn_);
}

void Scrim::describe(th::ClassBuilder<Scrim>& c) {
    c.field("card", &Scrim::card).field("alpha", &Scrim::alpha).field("reach", &Scrim::reach);
}

void Scrim::update() {
    if (!card || !object().hasSprite()) return;
    th::Vec3 p = card.position();
    float off = std::sqrt(p.x * p.x + p.y * p.y);
    // With alpha 0.45 and reach 3, a card 1.5 units away gives 0.225; from 3 units on the clamp
    // holds it at 0.
    object().sprite().color.a = alpha * std::clamp(1 - off / reach, 0.0f, 1.0f);
}

}  // namespace game

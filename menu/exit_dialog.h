#pragma once
// The main menu's exit dialog as a child meets it.
//   - KioskDialog: in kiosk mode there is no way out, so the card does not
//     ask about leaving: it shows its kiosk words and its one stay button in
//     the middle; out of kiosk its own words and places come back.
//   - Scrim: shades the scene behind a card as the card comes in, so that a
//     card half over the title sign reads as a card in front of the menu.
#include "scenes/layer.h"
#include <string>

#include "platform/behaviour.h"

namespace game {

class KioskDialog : public th::Behaviour {
public:
    th::Obj stay, title, text;
    std::string titleKey = "exit.kiosk_title", textKey = "exit.kiosk_text";

    static void describe(th::ClassBuilder<KioskDialog>& c);
    void start() override;
    void update() override;

private:
    void label(th::Obj o, const std::string& key);
    bool kiosk_ = false;
    float stayX_ = 0;
    std::string titleOwn_, textOwn_;
};

class Scrim : public th::Behaviour {
public:
    th::Obj card;
    float alpha = 0.45f;   // when the card is in place
    float reach = 3;       // how far off its place the card may be while the shade grows
    static void describe(th::ClassBuilder<Scrim>& c);
    void update() override;
};

}  // namespace game

#pragma once
// The main menu's controller. The scene starts with the characters and the
// Play and rate buttons hidden; the intro brings the characters in line by
// line and then the buttons. Play fills the loading bar and moves on to the
// first activity; Back opens the exit dialog; the privacy button opens the
// privacy panel. The state is iii, check and isOk together with which menu
// buttons are enabled.
#include "scenes/layer.h"
#include <string>
#include <vector>

#include "platform/behaviour.h"

class mainmenu : public th::Behaviour {
public:
    // Policy, CloseBtns, FillingBar, LoadingBg, f1 to f4, play and rate are
    // set in the scene and never assigned here.
    th::Obj Policy;     // the privacy panel
    th::Obj CloseBtns;  // the panel's close button
    bool check = false;  // the Back key may open the exit dialog
    bool isOk = false;   // Play was pressed: loading
    th::Obj FillingBar;  // the loading bar, a sprite drawn at its size
    th::Obj LoadingBg;
    std::vector<th::Obj> objects, objects2, objects3, objects4;  // the character lines
    th::Obj f1, f2, f3, f4;  // drifting decorations
    int iii = 0;       // 1 once the buttons are in: Play and rate act
    float rand = 0;    // the intro's last drawn delay, reused by buttons
    th::Obj play;      // the Play button's object
    th::Obj rate;      // the rate button's object

    static void describe(th::ClassBuilder<mainmenu>& c);

    void start() override;
    void update() override;

    void buttons();
    void gonext();
    void rateus();
    void PrivacyPolicy();
    void CloseBtn();
    void Noo();
    void Yess();

    // The intro's four lines.
    void firstline();
    void firstline2();
    void firstline3();
    void firstline4();

private:
    void line(const std::vector<th::Obj>& group, float x, float y);
    void waitforAnimation2(float duration);
    void waitforAnimation3(float duration);
    void waitforAnimation4(float duration);
    void waitforAnimation5(float duration);
    void menuButtons(bool enabled, const char* first, const char* second, const char* third);
};

/*
 * Runs the menu from its opening to the scene change. start hides the buttons and characters and
 * sets off the intro, whose timed chain ends in buttons; that sets iii to 1, and from then on
 * gonext and rateus act. gonext only raises isOk: update then fills the bar frame by frame and
 * loads the next scene. check tells update whether Back may open the exit dialog, and the methods
 * that open or close something change it along with the menu buttons.
 */
#include "menu/mainmenu.h"

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "shared/services/ts_ads_manager.h"
#include "shared/build_index.h"

using namespace tween_names;

void mainmenu::describe(th::ClassBuilder<mainmenu>& c) {
    c.field("Policy", &mainmenu::Policy)
        .field("CloseBtns", &mainmenu::CloseBtns)
        .field("FillingBar", &mainmenu::FillingBar)
        .field("LoadingBg", &mainmenu::LoadingBg)
        .field("f1", &mainmenu::f1)
        .field("f2", &mainmenu::f2)
        .field("f3", &mainmenu::f3)
        .field("f4", &mainmenu::f4)
        .field("play", &mainmenu::play)
        .field("rate", &mainmenu::rate)
        .method("buttons", &mainmenu::buttons)
        .method("gonext", &mainmenu::gonext)
        .method("rateus", &mainmenu::rateus)
        .method("PrivacyPolicy", &mainmenu::PrivacyPolicy)
        .method("CloseBtn", &mainmenu::CloseBtn)
        .method("Noo", &mainmenu::Noo)
        .method("Yess", &mainmenu::Yess)
        .method("firstline", &mainmenu::firstline)
        .method("firstline2", &mainmenu::firstline2)
        .method("firstline3", &mainmenu::firstline3)
        .method("firstline4", &mainmenu::firstline4);
}

void mainmenu::start() {
    check = true;
    engine().services().setFullscreen(false);
    iii = 0;
    objects = engine().findWithTag("char");
    objects2 = engine().findWithTag("char2");
    objects3 = engine().findWithTag("char3");
    objects4 = engine().findWithTag("char4");
    // Hidden by colour alone: the button is not disabled here, so gonext and rateus test iii to
    // ignore a press during the intro.
    play.sprite().color = th::kHidden;
    rate.sprite().color = th::kHidden;
    for (auto* group : {&objects, &objects2, &objects3, &objects4})
        for (th::Obj o : *group) o.sprite().color = th::kHidden;
    th::Obj self = object();
    th::tween(moveTo(f1).x(-7.24f).y(-1.12f).time(5.5f).ease(Ease::Linear).loop(Loop::Restart).onComplete("", self));
    th::tween(moveTo(f2).x(-6.26f).y(-0.63f).time(5.5f).ease(Ease::Linear).loop(Loop::Restart).onComplete("", self));
    th::tween(moveTo(f3).x(7.14f).y(-0.4f).time(5.5f).ease(Ease::Linear).loop(Loop::Restart).onComplete("", self));
    th::tween(moveTo(f4).x(6.27f).y(0.1f).time(5.5f).ease(Ease::Linear).loop(Loop::Restart).onComplete("", self));
    // Comes last because firstline turns its characters' colour to shown at once; hiding them
    // afterwards would blank them again.
    firstline();
}

void mainmenu::update() {
    engine().services().setOrientation("landscape-left");
    if (check && engine().input().backKeyReleased()) {
        // Keeps a second Back from starting this again while the dialog is open; Noo sets it once
        // more.
        check = false;
        TsAdsManager::ShowVideoAd();
        th::tween(moveTo(find("dialoge")).x(0).y(0).time(1.5f).ease(Ease::OutElastic).onComplete("", object()));
        menuButtons(false, "Play", "rate", "PrivacyPolicies");
    }
    if (isOk) {
        LoadingBg.setActive(true);
        th::Sprite& bar = FillingBar.sprite();
        // Grows 1.5 units a second and is never clamped: the last step may overshoot.
        if (bar.size.x < 9.6f) {
            bar.setSize({bar.size.x + 1.5f * deltaTime(), bar.size.y});
            // Holds back the advert and the scene change until an update finds the bar full: from
            // a width of 0 that takes 9.6 / 1.5 = 6.4 seconds.
            return;
        }
        TsAdsManager::ShowInterstitial();
        engine().loadScene(game::scene::kTenPieces);
    }
}

void mainmenu::buttons() {
    th::Obj self = object();
    // Presses count from here on, even while the tweens below are still waiting or running.
    iii = 1;
    play.sprite().color = th::kShown;
    // All four tweens share rand, so each button grows as it glides and both arrive together; if
    // the intro found no characters, rand is still 0 and they start without delay.
    th::tween(scaleFrom(play).x(0).y(0).time(1.5f).delay(rand).ease(Ease::Linear).onComplete("", self));
    find("pop").playSound();
    th::tween(moveFrom(play).x(-2.38f).y(-2.413f).time(1.5f).delay(rand).ease(Ease::Linear).onComplete("", self));
    th::tween(scaleFrom(rate).x(0).y(0).time(1.5f).delay(rand).ease(Ease::Linear).onComplete("", self));
    find("pop").playSound();
    rate.sprite().color = th::kShown;
    th::tween(moveFrom(rate).x(2.82f).y(-2.398f).time(1.5f).delay(rand).ease(Ease::Linear).onComplete("", self));
}

void mainmenu::gonext() {
    if (iii != 1) return;
    find("click").playSound();
    menuButtons(false, "Play", "PrivacyPolicies", "rate");
    // Back must not open the exit dialog while update fills the bar.
    check = false;
    isOk = true;
}

void mainmenu::rateus() {
    if (iii != 1) return;
    find("click").playSound();
    TsAdsManager::RateUs();
}

void mainmenu::PrivacyPolicy() {
    Policy.setActive(true);
    CloseBtns.setActive(true);
    check = false;
    menuButtons(false, "Play", "rate", "PrivacyPolicies");
}

void mainmenu::CloseBtn() {
    Policy.setActive(false);
    CloseBtns.setActive(false);
    menuButtons(true, "Play", "rate", "PrivacyPolicies");
    check = true;
}

void mainmenu::Noo() {
    check = true;
    find("click").playSound();
    // Sends the dialog off to the side again, undoing the move to 0, 0 that update made on Back.
    th::tween(moveTo(find("dialoge")).x(10.6f).y(0).time(1.5f).ease(Ease::OutElastic).onComplete("", object()));
    menuButtons(true, "Play", "rate", "PrivacyPolicies");
}

void mainmenu::Yess() {
    find("click").playSound();
    engine().services().quit();
}

void mainmenu::menuButtons(bool enabled, const char* first, const char* second, const char* third) {
    // The order of the three names does not matter, as all get the same state.
    for (const char* name : {first, second, third}) find(name).button().enabled = enabled;
}

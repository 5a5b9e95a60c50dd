// The intro: four lines of characters, one every two seconds, each character
// growing from nothing while it glides in from its line's entry point after a
// random delay of its own; then the buttons.
#include "menu/mainmenu.h"
#include "platform/engine.h"
#include "platform/tween/tweens.h"

void mainmenu::line(const std::vector<th::Obj>& group, float x, float y) {
    th::Obj self = object();
    for (th::Obj o : group) {
        rand = engine().random().range(0.5f, 2.0f);
        find("pop").playSound();
        o.sprite().color = th::kShown;
        // Both tweens share the delay, so a character grows as it glides.
        th::tween(th::Tw::scaleFrom(o).x(0).y(0).time(1.5f).delay(rand).ease(th::Ease::Linear).onComplete("", self));
        th::tween(th::Tw::moveFrom(o).x(x).y(y).time(1.5f).delay(rand).ease(th::Ease::Linear).onComplete("", self));
    }
}

void mainmenu::firstline() {
    line(objects, -2.38f, -2.413f);
    waitforAnimation2(2);
}

void mainmenu::firstline2() {
    line(objects2, 2.82f, -2.398f);
    waitforAnimation3(2);
}

void mainmenu::firstline3() {
    line(objects3, -2.38f, -2.413f);
    waitforAnimation4(2);
}

void mainmenu::firstline4() {
    line(objects4, 2.82f, -2.398f);
    waitforAnimation5(2);
}

void mainmenu::waitforAnimation2(float duration) {
    wait(duration, [this] { firstline2(); });
}

void mainmenu::waitforAnimation3(float duration) {
    wait(duration, [this] { firstline3(); });
}

void mainmenu::waitforAnimation4(float duration) {
    wait(duration, [this] { firstline4(); });
}

void mainmenu::waitforAnimation5(float duration) {
    wait(duration, [this] { buttons(); });
}

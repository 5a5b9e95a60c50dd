#pragma once
// The fish feeding scene's controller, on the object "s6" (the last scene).
// A chain of tween completions: the table brings the bowl (inn), the bowl is
// dragged into the pouring area (s6_drag calls step1), it tips and the fish
// drop out (step2) and swim (fishin); the knife button (go) cuts the food bag
// open (outer, outer1), the bag pours over the fish (outer2, go1), and the
// closing buttons come in with an advert (yess): rate, replay (l1), home (l0).
#include "scenes/layer.h"
#include "platform/behaviour.h"

namespace game {

class s6 : public th::Behaviour {
public:
    int f = 0;  // 1 once step1 has acted: the bowl tips only once

    static void describe(th::ClassBuilder<s6>& c);

    void start() override;
    void inn();
    void step1();
    void step2();
    void fishin();
    void go();
    void outer();
    void outer1();
    void outer2();
    void go1();
    void yess();
    void end();
    void rateus();
    void l1();
    void l0();
};

}  // namespace game

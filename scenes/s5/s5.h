#pragma once
// The piece matching scene's controller, on the object "s5". Seven pieces
// "i1" to "i7" come one at a time to the waiting point; each placement
// (s5_drag) calls move(), which brings the next one or, after the seventh,
// brings the pipe "pp" into view. Its tap (step1) fills the tank, and the
// filled tank ends in the celebration and the "next" button.
#include "scenes/layer.h"
#include <vector>

#include "platform/behaviour.h"

namespace game {

class s5 : public th::Behaviour {
public:
    std::vector<th::Obj> objects;
    th::Obj tick;
    th::Obj o;
    int i = 2;

    static void describe(th::ClassBuilder<s5>& c);

    void start() override;
    void inn();
    void move();
    void innn();
    void step1();
    void step2();
    void end();
    void gonext();
    void go1();

    static constexpr int kPieces = 7;
};

}  // namespace game

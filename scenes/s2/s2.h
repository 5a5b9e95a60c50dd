#pragma once
// The light and wire scene's controller, on the object "s2". Two tasks, in
// any order: the light (lighton) and the sparking wire (wirein: a panel in
// which "p1" is dragged onto "p1a", see s2_drag). The finale plays in the
// first frame in which both are done.
#include "scenes/layer.h"
#include "platform/behaviour.h"

namespace game {

class s2 : public th::Behaviour {
public:
    th::Obj l1, l2;
    th::Obj dialog;
    th::Obj s11, s22, s33, s44;
    int f2 = 0;  // 1 once the light is on
    int f3 = 0;  // 1 once the panel has left after the mend
    bool clear = true;

    static void describe(th::ClassBuilder<s2>& c);

    void start() override;
    void update() override;
    void lighton();
    void wirein();
    void done();
    void move2();
    void done2();
    void end();
    void gonext();
};

}  // namespace game

#pragma once
// The ten-piece scene's controller, on the object "s1". Pieces "i1" to "i10"
// come one at a time to the waiting point; each placement (s1_drag) calls
// move(), which brings the next one or, after the tenth, plays the finale.
#include "scenes/layer.h"
#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace game {

class s1 : public th::Behaviour {
public:
    th::Obj tick;
    th::Obj o;
    std::vector<th::Obj> objects;
    int i = 2;

    static void describe(th::ClassBuilder<s1>& c);

    void start() override;
    void inn();
    void move();
    void innn();
    void end();
    void go1();
    void gonext();
};

}  // namespace game

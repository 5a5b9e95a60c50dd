#pragma once
// The example behaviour: a template to copy for a new one. It sits on the
// fish in assets/scenes/example.json. A tap on the fish makes it hop; when
// it lands it blows a bubble and the counter counts the hop; the "again"
// button sets the count back to zero.
//
// What a behaviour needs, all here:
// - a class deriving from th::Behaviour, overriding only the calls it uses
//   (start, update, onPointerDown, onTriggerEnter, ...);
// - describe(), naming the editor fields a scene file may set and the
//   methods it may call by name (button bindings, tween completions);
// - a line in its folder's register.cpp, giving the name scene files use.
// Its test (tests/example_test.cpp) plays the scene file through the harness.
#include "scenes/layer.h"
#include "platform/behaviour.h"

namespace game {

class Hopper : public th::Behaviour {
public:
    // Editor fields: the scene file sets them (names as in describe()).
    float height = 1;   // how far up a hop goes, in world units
    th::Obj counter;    // the object whose label shows the count
    int hops = 0;

    static void describe(th::ClassBuilder<Hopper>& c);

    void start() override;
    void onPointerDown() override;
    void landed();  // a tween completion, called by name
    void again();   // the button's binding, called by name

private:
    void show();
    bool inTheAir_ = false;  // a second tap mid-hop does not start another
};

}  // namespace game

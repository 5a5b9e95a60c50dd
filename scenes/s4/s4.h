#pragma once
// The bath scene's controller, on the object "s4". A chain of tweens whose
// completions name the next step: the sponge comes in (task1), the bottle is
// squeezed (addsoap, task2), tilts and lets a drop fall on the sponge (task3,
// task4). Then s4_drag, on the sponge, the shower and the towel in turn,
// calls back when the foam is full (task5), when it is rinsed off (task9),
// when a spot is dry (task19) and when all five are (task10).
//
// The end of each drag stage (task5, task9, task10) runs once: a finger held
// on after the stage would otherwise call it on every moving frame, piling up
// drags on the next object and setting the wet spots back to full.
#include "scenes/layer.h"
#include "platform/behaviour.h"

namespace game {

class s4 : public th::Behaviour {
public:
    bool spangclear = true;   // task5 has not run yet
    bool showerclear = true;  // task9 has not run yet
    bool clothclear = true;   // task10 has not run yet

    static void describe(th::ClassBuilder<s4>& c);

    void start() override;
    void task1();
    void addsoap();
    void task2();
    void task3();
    void task4();
    void task5();
    void task6();
    void task9();
    void task19(th::Obj c);
    void task10();
    void end();
    void gonext();

    // Where the sponge rests (the drop lands there too) and where the shower
    // hangs; s4_drag puts them back there.
    static constexpr float kSpongeX = 1.238f, kSpongeY = -2.786f;
    static constexpr float kShowerX = -2.95f, kShowerY = 1.01f;
};

}  // namespace game

#pragma once
// The mini game's controller. Each turn: one of the three items is chosen,
// the bomb is put next to its holder, the other holders become trigger
// volumes, and a count runs from 10 to 0 (the flare at 1). Dragging the item
// into an empty holder (CollisionScript on the item) saves it; at 0 the score
// is counted and the scene reloads for the next turn. What lasts from turn to
// turn is in GameManager: tryy, save, kill, m. Sounds: soft ticks at 3 and 2
// while the item is not yet saved, a fizz with the flare, a cheer with the
// closing panel (the save and the missed drop sound from the item).
#include "scenes/layer.h"
#include "platform/behaviour.h"

namespace game {

class mini : public th::Behaviour {
public:
    int rand = 1;   // the chosen item's number, 1 to 3
    int i = 10;     // the count
    th::Obj count;  // the label showing the count
    th::Obj k;      // the label showing the turns lost so far
    th::Obj s;      // the label showing the turns saved so far
    th::Obj f1, f2, f3;  // the items, each a child of its holder in the scene
    th::Obj bomb;

    static void describe(th::ClassBuilder<mini>& c);

    void start() override;
    void plaay();
    void re();
    void gonext();
    void again();
    void movebomb();
    void addHolderTriggers(th::Obj except);  // the other holders: trigger volumes to drop the item in
    void countdown(float duration);
    void rBox();

    static constexpr int kSeries = 10;  // saves that end the series
    static constexpr const char* kHolders[] = {"b1", "b2", "b3", "b4", "b5", "b6"};

private:
    void showCounts();
};

}  // namespace game

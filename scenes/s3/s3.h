#pragma once
// The fish tank scene's controller, on the object "s3". Three phases:
//   fish:  the hand with the net "h" (s3_drag) dips into the tank; a fish that
//          touches the dipped net is caught (CollisionScript), carried to the
//          bowl, tipped in, and the hand comes back; four times.
//   water: with four fish in the bowl the tap "w" wakes up; it drains "water".
//   items: the "char" items pulse and drag (s3_dec) onto the spot "o"; each
//          one placed becomes a child of the tub "tub2".
// Two every-frame checks count children ("bowl" 4, "tub2" 8) and act once each,
// guarded by fishclear and decclear.
#include "scenes/layer.h"
#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace game {

class s3 : public th::Behaviour {
public:
    th::Obj c;                  // the fish on its way to the bowl
    std::vector<th::Obj> objects;  // the "char" items, in scene order
    bool fishclear = true;
    bool decclear = true;

    static void describe(th::ClassBuilder<s3>& c);

    void start() override;
    void update() override;

    void bin();
    void bin2();
    void bin3();
    void bin4();
    void bin5();
    void bin6();
    void bin8();
    void end();
    void move3(th::Obj f);  // the trigger handler, right after a catch
    void move4(std::string name);  // s3_dec, when an item reached "o"
    void waterout();
    void gonext();

    // Where the hand waits: when it first comes in, and after each catch.
    static constexpr float kHandX = 2.453845f, kHandInY = 1.25f, kHandBackY = 1.0f;

private:
    void pour(th::Obj fish);  // the fish slides out of the net into the bowl
};

}  // namespace game

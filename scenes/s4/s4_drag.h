#pragma once
// The bath scene's drag, put on the sponge "spang", the shower "shower" and
// the towel "cloth" in turn by s4; it picks its rules by the name of the
// object that carries it. The held object follows the finger as in the rest
// of the family, but nothing is placed: the rules only act on moving frames
// (motion test below) while the object is over an area of the picture, and
// they raise or lower amounts kept in sprite alphas:
//   foam        alpha of "bub": +0.005 a rubbing frame, -0.01 a rinsing one
//   rinse       alphas of the objects tagged "char", -0.01 with the foam
//   wet spots   alphas of "o1" to "o5", -0.01 a drying frame over its area
// Alphas are never clamped, and all of it is single precision: from 0.2 the
// foam needs 161 rubbing frames and ends near 1.005, which the shower takes
// 101 frames to clear.
//
// Motion test, every drag frame: with a == 0 the position is recorded
// (vec1, a := 1); then a position that differs from vec1 sets a := 0 and the
// frame is a moving one. So a resting finger never acts and a moving one acts
// every second frame. a carries over from one gesture to the next.
//
// Stages end by calling s4 (found through the object "s4"), at once, inside
// the drag frame; s4 acts on each stage's end once. The towel also finishes
// on a release after the last spot dried, so letting go at once does not
// leave the scene waiting for a further stroke.
#include "scenes/layer.h"
#include <vector>

#include "shared/drag/drag.h"

namespace game {

class s4_drag : public SceneDrag {
public:
    // moved() keeps these: the held object's position when last seen still
    // (vec1), and a = 1 while it has not moved since.
    th::Vec3 vec1{};
    int a = 0;
    int b = 0;  // cleared with a; nothing reads it
    int c = 0;  // an editor value nothing reads
    int f1 = 0;  // 1 from the start on: the sponge's foam then starts faint
    std::vector<th::Obj> objects;  // everything tagged "char", gathered at start

    static void describe(th::ClassBuilder<s4_drag>& c);

    void start() override;
    void cdown();

    // Areas on the held object's world position, all bounds strict.
    struct Area {
        float x0, x1, y0, y1;
        bool contains(th::Vec3 p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
    };
    static constexpr Area kBody{-2.88f, 2.45f, -2.38f, 0.22f};
    static constexpr Area kSpots[5] = {
        {-2.33f, -1.76f, -0.98f, -0.43f}, {-0.61f, -0.07f, -0.89f, -0.5f}, {0.75f, 1.32f, -0.43f, -0.06f},
        {-0.94f, -0.42f, -1.75f, -1.36f}, {1.4f, 2.1f, -1.62f, -1.1f},
    };
    static constexpr const char* kSpotNames[5] = {"o1", "o2", "o3", "o4", "o5"};
    static constexpr th::Vec3 kTowelRest{3.59f, -1.76f, 0};

protected:
    void pressSteps() override;
    void dragTest() override;
    void releaseSteps() override;

private:
    bool moved();  // the motion test
    void sponge();
    void shower();
    void towel();
    th::Obj controller() const { return find("s4"); }
    float alpha(const char* spriteObject) const { return find(spriteObject).sprite().color.a; }
    void setAlpha(const char* spriteObject, float value) const { setColor(find(spriteObject), {1, 1, 1, value}); }
};

}  // namespace game

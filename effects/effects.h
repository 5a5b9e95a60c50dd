#pragma once
// Effect behaviours: a scene puts one on an object and it gives that object a
// life of its own. Nothing in the game attaches, finds or calls them.
#include "scenes/layer.h"
#include <string>

#include "platform/behaviour.h"

namespace effects {

// ---- one tween at start ------------------------------------------------------

// Width breathes between 100 % and 98 %.
class ArrowEffect : public th::Behaviour {
public:
    void start() override;
};

// Slides 0.2 units right of where it stood at start, and back.
class LeftArrowEffect : public th::Behaviour {
public:
    void start() override;
};

// Slides 0.2 units below where it stood at start, and back.
class DownArrowEffect : public th::Behaviour {
public:
    void start() override;
};

// Throbs out to 1.1 with an elastic overshoot, and back.
class ScaleBtnEffect : public th::Behaviour {
public:
    void start() override;
};

// Rocks between +5 and -5 degrees.
class ButtonEffect : public th::Behaviour {
public:
    void start() override;
};

// Endless clockwise spin, two turns a cycle.
class LoopRotate : public th::Behaviour {
public:
    void start() override;
};

// One very long clockwise spin that ends after some forty turns.
class Rotation : public th::Behaviour {
public:
    void start() override;
};

// ---- blinking routines -------------------------------------------------------

// Hidden and shown for random spells of a sixth of a second up to a second
// each; shown steadily in calm motion.
class BlinkEffect : public th::Behaviour {
public:
    float time = 0;  // the length of the current wait
    void start() override;

private:
    void blink();
};

// Keeps its scene colour 0.2 s, then shown 0.2 s and hidden 0.2 s, without end.
class ReadyEffect : public th::Behaviour {
public:
    void start() override;

private:
    void ready();
};

// ---- buttons that show their state -------------------------------------------

// Shows another picture when `swap` is called (bound beside a button's own
// step: the lamp's switch flips as the lamp goes on).
class SwapArt : public th::Behaviour {
public:
    std::string art;
    static void describe(th::ClassBuilder<SwapArt>& c);
    void swap();
};

// A button that looks spent (grey and faint) while it cannot be pressed, and
// bright as soon as it can.
class DimWhenOff : public th::Behaviour {
public:
    static constexpr th::Color kDim{0.62f, 0.62f, 0.68f, 0.55f};
    void update() override;
};

// ---- the dial ----------------------------------------------------------------

// Turned by the finger around its own centre.
class RotateAxix : public th::Behaviour {
public:
    float baseAngle = 0;  // pointer direction minus the object's right axis at the press
    void onPointerDown() override;
    void onPointerDrag() override;

private:
    float pointerAngle() const;
};

// ---- scrollers ---------------------------------------------------------------
// Each plays at the engine's loop pace (calm motion slows it), as loops do.

// Scrolls left with the clock since launch and jumps back every tileSizeZ.
class Done_BGScroller : public th::Behaviour {
public:
    float scrollSpeed = 0;
    float tileSizeZ = 0;
    th::Vec3 startPosition{};

    static void describe(th::ClassBuilder<Done_BGScroller>& c) {
        c.field("scrollSpeed", &Done_BGScroller::scrollSpeed).field("tileSizeZ", &Done_BGScroller::tileSizeZ);
    }
    void start() override;
    void update() override;

private:
    float pace_ = 1;  // taken at start, so a change of pace never makes it jump
};

// Drifts along its own axes without end.
class ScrollScript : public th::Behaviour {
public:
    th::Vec2 speed{3, 0};
    th::Vec2 direction{-1, 0};

    static void describe(th::ClassBuilder<ScrollScript>& c) {
        c.field("speed", &ScrollScript::speed).field("direction", &ScrollScript::direction);
    }
    void update() override;
};

// Scrolls the texture of the object's shared material sideways, and puts the
// material back as it was found when it stops.
class bgScrollling : public th::Behaviour {
public:
    float speed = 0;  // texture widths per second
    th::Vec2 savedOffset{};

    static void describe(th::ClassBuilder<bgScrollling>& c) { c.field("speed", &bgScrollling::speed); }
    void start() override;
    void update() override;
    void onDisable() override;

private:
    std::string material_;  // the material found at start
    bool saved_ = false;    // nothing to put back before start has looked
    float pace_ = 1;        // taken at start, as Done_BGScroller's
};

// t wrapped into 0 up to (not including) length; length must be positive.
double wrap(double t, double length);

}  // namespace effects

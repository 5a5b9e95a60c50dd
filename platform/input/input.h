#pragma once
// One pointer, driven by the mouse or by the first finger down, and the Back
// key. Raw events are queued by a backend (or the harness) and dispatched in
// the input phase of the frame.
//
// Fingers: the first finger down drives the pointer; others are ignored until
// it lifts, with one exception for a resting hand: while the pointer's finger
// holds nothing (it landed where nothing answers a press) and has stayed where
// it landed, a new finger landing on something that answers takes the pointer.
// A cancel (the system took a finger's gesture away) ends only that finger's
// gesture: what it held hears the release, but a cancel is never a click.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "../math.h"
#include "../object.h"
#include "keys.h"

namespace th {

class Engine;
class Behaviour;

// The main camera: orthographic, centred at (0, 0), at z -10 looking along
// +z. Screen pixels have y down. The 16:9 design area (x -5.69..5.69,
// y -3.2..3.2) is always wholly in view: a narrower screen keeps its width and
// sees more height, a wider one keeps its height and sees more width. That
// holds from 4:3 to 21:9; a target beyond those gets bars (fit), so the
// largest views are 11.38 x 8.53 units (4:3) and 14.93 x 6.4 (21:9).
struct Camera {
    static constexpr float kDesignHeight = 6.4f, kDesignWidth = 6.4f * 16 / 9;
    static constexpr float kMinAspect = 4.0f / 3.0f, kMaxAspect = 21.0f / 9.0f;
    // A rectangle of pixels: the part of a render target the game draws into.
    struct Area {
        int x = 0, y = 0, w = 1280, h = 720;
    };
    // The letterboxed area for a target of this size.
    static Area fit(int targetW, int targetH);
    // World units of view height for a screen (the fitted area) of this size.
    static float viewHeightFor(int w, int h) {
        return std::max(kDesignHeight, kDesignWidth * float(h) / float(std::max(1, w)));
    }

    float z = -10;
    int screenW = 1280, screenH = 720;  // the fitted area's size
    float viewHeight() const { return viewHeightFor(screenW, screenH); }
    float viewWidth() const { return viewHeight() * float(screenW) / float(std::max(1, screenH)); }
    Vec3 screenToWorld(Vec3 screen) const;  // screen.z: depth in front of the camera
    Vec3 worldToScreen(Vec3 world) const;   // z: depth in front of the camera
};

class Input {
public:
    static constexpr int kMouse = -1;
    // The players' own finger (the autoplayer's, the in-game players'): it
    // still drives the pointer while the child's touches are diverted.
    static constexpr int kPlayer = -2;
    explicit Input(Engine& e) : engine_(e) {}

    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }

    // Raw events from a backend, in screen pixels.
    void pointerDown(int finger, Vec2 screen);
    void pointerMove(int finger, Vec2 screen);
    void pointerUp(int finger, Vec2 screen);
    // The system took this finger's gesture away (a touch cancelled): if it
    // drives the pointer, the held object hears the release at the last known
    // point, and no button clicks.
    void pointerCancel(int finger);
    // The pointer left the window or focus was lost: the held gesture ends the
    // same way, whichever finger drives it.
    void pointerCancel();
    void backReleased();
    void keyDown(Key k);  // a repeat while held is no new press
    void keyUp(Key k);

    // Read by behaviours.
    Vec2 pointerScreen() const { return pointer_; }
    bool held() const { return held_.alive(); }
    bool backKeyReleased() const { return backThisFrame_; }
    // Takes this frame's Back key, so that behaviours updated later do not see it.
    void consumeBack() { backThisFrame_ = false; }
    Obj heldObject() const { return held_; }
    // Fingers on the screen now (the mouse is none), whichever drives the
    // pointer: a card for grown-ups closes under a child's whole hand.
    int fingersDown() const { return int(fingers_.size()); }
    // Topmost object with a collider under a screen point, or nothing.
    Obj pick(Vec2 screen);

    // This frame's keys: went down, came up, and down now.
    bool keyPressed(Key k) const { return keyBits(pressed_, k); }
    bool keyReleased(Key k) const { return keyBits(released_, k); }
    bool keyHeld(Key k) const { return keyBits(down_, k); }

    // While diverted, the touches of every finger but kPlayer reach no object:
    // they are kept, this frame's, for a player (tap-to-move, the switch).
    struct Touch {
        bool down;  // a finger came down (else one lifted)
        Vec2 screen;
    };
    void setDiverted(bool on) { diverted_ = on; }
    bool diverted() const { return diverted_; }
    const std::vector<Touch>& divertedTouches() const { return touches_; }

    // What a switch or the keyboard points at now (the dump names it).
    void setHighlight(Obj o) { highlight_ = o; }
    Obj highlight() const { return highlight_; }

    // The frame's input phase.
    void dispatch();
    void clear();  // on scene load

private:
    // The finger of a cancel that ends the held gesture, whichever finger drives it.
    static constexpr int kAnyFinger = -3;
    // How far (world units) a finger that holds nothing may drift and still
    // be a resting hand: under half a child's fingertip.
    static constexpr float kRestingDrift = 0.25f;
    struct Event {
        enum Type { Down, Move, Up, Cancel, Back, KeyDown, KeyUp } type;
        int finger;
        Vec2 pos;
        Key key = Key::Space;
    };
    static bool keyBits(unsigned bits, Key k) { return bits & (1u << int(k)); }
    bool divert(const Event& ev);
    void press(Vec2 pos);
    void release(Vec2 pos, bool mayClick);
    // True when a press there would reach something that answers it.
    bool answers(Obj o) const;
    bool resting() const;
    std::vector<Behaviour*> gestureTargets();

    Engine& engine_;
    Camera camera_;
    std::vector<Event> queue_;
    std::vector<int> fingers_;  // down now, as the backend reports them
    int owner_ = 0;
    bool owned_ = false;
    Vec2 pressedAt_{};     // where the owner's finger landed (screen)
    bool drifted_ = false;  // it has moved away from there since
    Vec2 pointer_{640, 360};
    Obj held_;
    std::vector<std::pair<Behaviour*, uint32_t>> gesture_;  // behaviours told of the press
    bool buttonArmed_ = false;
    bool backThisFrame_ = false;
    unsigned pressed_ = 0, released_ = 0, down_ = 0;  // one bit a key
    bool diverted_ = false;
    std::vector<Touch> touches_;
    std::vector<int> divertedDown_;  // fingers down while diverted
    Obj highlight_;
};

}  // namespace th

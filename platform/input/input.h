#pragma once
// One pointer, driven by the mouse or by the first finger down, and the Back
// key. Raw events are queued by a backend (or the harness) and dispatched in
// the input phase of the frame.
#include <cstdint>
#include <vector>

#include "../math.h"
#include "../object.h"

namespace th {

class Engine;
class Behaviour;

// The main camera: orthographic, centred at (0, 0), 6.4 world units of view
// height, at z -10 looking along +z. Screen pixels have y down.
struct Camera {
    float viewHeight = 6.4f;
    float z = -10;
    int screenW = 1280, screenH = 720;
    float viewWidth() const { return viewHeight * float(screenW) / float(screenH); }
    Vec3 screenToWorld(Vec3 screen) const;  // screen.z: depth in front of the camera
    Vec3 worldToScreen(Vec3 world) const;   // z: depth in front of the camera
};

class Input {
public:
    static constexpr int kMouse = -1;
    explicit Input(Engine& e) : engine_(e) {}

    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }

    // Raw events from a backend, in screen pixels.
    void pointerDown(int finger, Vec2 screen);
    void pointerMove(int finger, Vec2 screen);
    void pointerUp(int finger, Vec2 screen);
    // The pointer left the window or focus was lost: a held gesture ends
    // with a release at the last known point.
    void pointerCancel();
    void backReleased();

    // Read by behaviours.
    Vec2 pointerScreen() const { return pointer_; }
    bool held() const { return held_.alive(); }
    bool backKeyReleased() const { return backThisFrame_; }
    // Takes this frame's Back key, so that behaviours updated later do not see it.
    void consumeBack() { backThisFrame_ = false; }
    Obj heldObject() const { return held_; }
    // Topmost object with a collider under a screen point, or nothing.
    Obj pick(Vec2 screen);

    // The frame's input phase.
    void dispatch();
    void clear();  // on scene load

private:
    struct Event {
        enum Type { Down, Move, Up, Cancel, Back } type;
        int finger;
        Vec2 pos;
    };
    void press(Vec2 pos);
    void release(Vec2 pos);
    std::vector<Behaviour*> gestureTargets();

    Engine& engine_;
    Camera camera_;
    std::vector<Event> queue_;
    int owner_ = 0;
    bool owned_ = false;
    Vec2 pointer_{640, 360};
    Obj held_;
    bool pressedThisFrame_ = false;
    std::vector<std::pair<Behaviour*, uint32_t>> gesture_;  // behaviours told of the press
    bool buttonArmed_ = false;
    bool backThisFrame_ = false;
    bool backPending_ = false;
};

}  // namespace th

/*
 * Turns a scene's offered moves into queued finger motions, and holds the lookups the tables
 * share. For a glide or rub, start is pickUp followed by finish, so a caller may pause between the
 * two with the thing held. A glide is queued right up to its release; a rub only stores its stroke
 * source, which step asks for more whenever the finger runs idle.
 */
#include "players/moves.h"

#include <cmath>

#include "platform/input/input.h"

namespace players {

using th::Vec2;

std::unique_ptr<SceneMoves> makeSceneMoves(int index) {
    switch (index) {
        case 0: return makeMenuMoves();
        case 1: return makeS1Moves();
        case 2: return makeS2Moves();
        case 3: return makeS3Moves();
        case 4: return makeMiniMoves();
        case 5: return makeS4Moves();
        case 6: return makeS5Moves();
        case 7: return makeS6Moves();
        default: return nullptr;
    }
}

// ---- playing a move ------------------------------------------------------------

void MoveRunner::start(th::Engine& e, Finger& finger, const Move& m) {
    if (m.how == Move::How::Press) return finger.tap(m.grip);
    pickUp(finger, m);
    finish(e, finger, m);
}

void MoveRunner::pickUp(Finger& finger, const Move& m) {
    finger.press(m.grip);
    finger.rest(1);
}

void MoveRunner::finish(th::Engine&, Finger& finger, const Move& m) {
    if (m.how == Move::How::Rub) {
        rubbing_ = true;
        held_ = m.take;
        strokes_ = m.strokes;
        return;
    }
    // The frame count is per leg: three points at 16 frames take 48.
    for (Vec2 p : m.path) finger.moveTo(p, m.frames);
    finger.rest(m.hold > 0 ? m.hold : 1);
    finger.release();
    finger.rest(2);
}

void MoveRunner::step(th::Engine& e, Finger& finger) {
    // Strokes already queued play out before more are asked for. An empty stroke source also ends
    // the rub, and reset makes later steps return here.
    if (!rubbing_ || !finger.idle()) return;
    // The thing may have been taken off the finger by the scene (a step done).
    if (e.input().heldObject() != held_ || !strokes_ || !strokes_(finger)) {
        reset();
        finger.release();
        finger.rest(2);
    }
}

// ---- helpers -------------------------------------------------------------------

bool near(Vec2 a, Vec2 b, float within) { return std::abs(a.x - b.x) < within && std::abs(a.y - b.y) < within; }

Vec2 where(th::Engine& e, const char* name) {
    th::Vec3 p = e.find(name).position();
    return {p.x, p.y};
}

Vec2 grip(th::Obj o) {
    // The offset is local to the object, so its world transform must be applied.
    if (auto* c = o.collider()) return o.worldAffine().apply(c->offset);
    th::Vec3 p = o.position();
    return {p.x, p.y};
}

bool shownSprite(th::Obj o) { return !o.hasSprite() || o.sprite().color.a > 0.5f; }

bool visible(th::Engine& e, const char* name) {
    th::Obj o = e.tryFind(name);
    return o && o.active() && o.hasSprite() && shownSprite(o);
}

bool clickable(th::Engine& e, const char* name) {
    th::Obj o = e.tryFind(name);
    if (!o || !o.active() || !o.hasButton() || !o.button().interactable()) return false;
    // The view is taken as centred on the world origin: a width of 16 admits x strictly between -8
    // and 8.
    th::Vec3 p = o.position();
    float halfW = e.input().camera().viewWidth() / 2, halfH = e.input().camera().viewHeight() / 2;
    return p.x > -halfW && p.x < halfW && p.y > -halfH && p.y < halfH;
}

bool hasBehaviour(th::Obj o, const char* className) {
    for (th::Behaviour* b : o.behaviours())
        if (b->className() == className) return true;
    return false;
}

Move press(th::Engine& e, const char* button, Vec2 at) {
    Move m;
    m.take = e.find(button);
    m.grip = at;
    return m;
}

Move glide(th::Obj take, Vec2 from, std::vector<Vec2> path, int frames) {
    Move m;
    m.how = Move::How::Glide;
    m.take = take;
    m.grip = from;
    m.path = std::move(path);
    m.frames = frames;
    return m;
}

bool waitingPiece(th::Engine& e, int pieces, Vec2 waiting, std::vector<Move>& out) {
    for (int k = 1; k <= pieces; ++k) {
        std::string piece = "i" + std::to_string(k);
        // visible comes first because it tolerates a missing piece, while where looks it up with
        // find. The lowest number at the point wins: "i3" goes to "i3a".
        if (!visible(e, piece.c_str()) || !near(where(e, piece.c_str()), waiting, 0.02f)) continue;
        out.push_back(glide(e.find(piece), where(e, piece.c_str()), {where(e, (piece + "a").c_str())}, 24));
        return true;
    }
    return false;
}

}  // namespace players

#include "s1.h"

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s1_drag.h"
#include "shared/services/ts_ads_manager.h"
#include "shared/build_index.h"
#include "shared/layout.h"
#include "shared/next_button.h"

namespace game {

using namespace tween_names;

void s1::describe(th::ClassBuilder<s1>& c) {
    c.field("tick", &s1::tick)
        .field("o", &s1::o)
        .field("objects", &s1::objects)
        .field("i", &s1::i)
        .method("inn", &s1::inn)
        .method("move", &s1::move)
        .method("innn", &s1::innn)
        .method("end", &s1::end)
        .method("go1", &s1::go1)
        .method("gonext", &s1::gonext);
}

void s1::start() {
    TsAdsManager::InitializeInterstitial();
    // The fish swim, each from where it stands to its mark, over and over.
    th::tween(moveTo(find("f2")).x(-0.14f).y(-0.89f).time(5).loop(Loop::Restart).onComplete("", object()));
    th::tween(moveTo(find("f4")).x(-0.38f).y(-0.45f).time(6).loop(Loop::Restart).onComplete("", object()));
    th::tween(moveTo(find("f3")).x(-1.48f).y(-0.45f).time(5).loop(Loop::Restart).onComplete("", object()));
    // The places the pieces go ("i1a".."i10a") and the hint start hidden.
    objects = engine().findWithTag("char");
    for (th::Obj place : objects) place.sprite().color = th::kHidden;
    find("i").sprite().color = th::kHidden;
    th::tween(rotateTo(tick).z(-1440).time(100).loop(Loop::Restart));  // the clock's hand turns
    // The first piece slides in to the waiting point; then it can be dragged.
    th::tween(moveTo(find("i1")).x(kWaitingPoint.x).y(kWaitingPoint.y).time(1.5f).onComplete("inn", object()));
}

void s1::inn() {
    find("i").sprite().color = th::kShown;
    find("i1").add<s1_drag>();
}

// A piece was placed: the next one slides in, or after the tenth the scene
// celebrates and "next" comes in, bouncing.
void s1::move() {
    if (i <= 10) {
        o = find("i" + std::to_string(i));
        th::tween(moveTo(o).x(kWaitingPoint.x).y(kWaitingPoint.y).time(1).onComplete("innn", object()));
        i = i + 1;
    } else {
        end();
        playFinaleBursts(*this);
        bringInNext(*this);
    }
}

void s1::innn() {
    o.add<s1_drag>();
    find("i").sprite().color = th::kShown;
}

void s1::end() { playEndSound(*this); }

// "next" slides back out of sight, past the widest (21:9) view.
void s1::go1() { th::tween(moveTo(find("next")).x(9.4f).y(-2.47f).time(1).onComplete("", object())); }

void s1::gonext() { engine().loadScene(scene::kLightAndWire); }

}  // namespace game

#include "s3.h"

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s3_dec.h"
#include "s3_drag.h"
#include "shared/services/game_manager.h"
#include "shared/services/ts_ads_manager.h"
#include "shared/build_index.h"
#include "shared/next_button.h"

namespace game {

using namespace tween_names;
using th::Obj;

void s3::describe(th::ClassBuilder<s3>& b) {
    b.field("c", &s3::c)
        .field("objects", &s3::objects)
        .field("fishclear", &s3::fishclear)
        .field("decclear", &s3::decclear)
        .method("bin", &s3::bin)
        .method("bin2", &s3::bin2)
        .method("bin3", &s3::bin3)
        .method("bin4", &s3::bin4)
        .method("bin5", &s3::bin5)
        .method("bin6", &s3::bin6)
        .method("bin8", &s3::bin8)
        .method("end", &s3::end)
        .method("move4", &s3::move4)
        .method("waterout", &s3::waterout)
        .method("gonext", &s3::gonext);
}

namespace {
// The "drag me" pulse the hand and every item share; only its size differs.
th::TweenRequest pulse(Obj o, float x, float y) {
    return scaleTo(o).x(x).y(y).time(0.9f).ease(Ease::InBounce).loop(Loop::PingPong);
}
}  // namespace

void s3::start() {
    objects = engine().findWithTag("char");
    fishclear = true;
    decclear = true;
    // The hand with the net springs down to wait over the tank.
    th::tween(moveTo(find("hand")).x(kHandX).y(kHandInY).time(1).ease(Ease::OutElastic).onComplete("bin", object()));
    find("w").button().enabled = false;
    find("ww").sprite().color = th::kHidden;
    // The fish swim, each from where it stands to its mark, over and over.
    th::tween(moveTo(find("f1")).x(-2.15f).y(-0.89f).time(6).loop(Loop::Restart).onComplete("", object()));
    th::tween(moveTo(find("f2")).x(-0.14f).y(-0.89f).time(5).loop(Loop::Restart).onComplete("", object()));
    th::tween(moveTo(find("f4")).x(-0.38f).y(-0.45f).time(6).loop(Loop::Restart).onComplete("", object()));
    th::tween(moveTo(find("f3")).x(-2.03f).y(-0.45f).time(5).loop(Loop::Restart).onComplete("", object()));
}

void s3::bin() {
    Obj hand = find("hand");
    th::tween(pulse(hand, 1.2f, 1.1f));
    hand.add<s3_drag>();
}

void s3::move3(Obj f) {
    c = f;
    if (find("h").childCount() == 1)
        // One fish in the net: the hand swings it over to the bowl.
        th::tween(moveTo(find("hand")).x(-3.75f).y(0.45f).time(1).ease(Ease::OutElastic).onComplete("bin2", object()));
}

void s3::bin2() {
    th::tween(rotateTo(find("hand")).z(51.54f).time(1).onComplete("bin3", object()));  // the net tips over the bowl
}

void s3::pour(Obj fish) {
    th::tween(moveTo(fish).x(-0.103f).y(0.1029f).local().time(1).onComplete("bin4", object()));  // into the bowl
}

void s3::bin3() {
    Obj net = find("h");
    if (net.childCount() == 1) {
        c.setParent(find("bowl"));
        pour(find(GameManager::Instance().s));
        return;
    }
    while (net.childCount() > 0) {
        c = net.child(0);
        c.setParent(find("bowl"));
        pour(c);
    }
}

void s3::bin4() {
    find("fish").playSound();
    Obj hand = find("hand");
    // The net is upright at once, and the hand springs back over the tank.
    th::tween(rotateTo(hand).z(0).time(0).onComplete("", object()));
    th::tween(moveTo(hand).x(kHandX).y(kHandBackY).time(1).ease(Ease::OutElastic).onComplete("", object()));
    // After the fourth fish the hand only waits for its exit (in update()); a
    // press then would stop that delayed exit and leave the hand on screen.
    if (fishclear) hand.add<s3_drag>();
}

void s3::update() {
    if (find("bowl").childCount() == 4 && fishclear) {
        // Four fish in the bowl: the hint points at the tap, the stand slides
        // away to the left and the hand leaves, up and off to the right.
        find("i").sprite().color = th::kShown;
        // Aside past the widest (21:9) view, the bowl on it too.
        th::tween(moveTo(find("table")).x(-8.8f).y(-2.199f).local().time(1).delay(1).onComplete("", object()));
        find("w").button().enabled = true;
        th::tween(moveTo(find("hand")).x(8).y(5).time(1).delay(1.5f).ease(Ease::OutElastic).onComplete("", object()));
        fishclear = false;
    }
    if (find("tub2").childCount() == 8 && decclear) {
        bin8();
        decclear = false;
    }
}

void s3::waterout() {
    find("tap").playSound();
    find("i").sprite().color = th::kHidden;
    find("w").button().enabled = false;
    find("ww").sprite().color = th::kShown;
    find("wateer").sprite().color = th::kHidden;
    find("ww").sprite().color = th::kShown;
    th::tween(scaleTo(find("water")).y(0).time(3).onComplete("bin5", object()));  // the tank drains
}

void s3::bin5() {
    find("tap").stopSound();
    bin6();
}

void s3::bin6() {
    // The tub springs in, and every decoration appears and pulses to be dragged.
    th::tween(moveTo(find("tub2")).x(-3.85f).y(-2.199f).time(1).ease(Ease::OutElastic).onComplete("", object()));
    for (Obj item : objects) {
        item.sprite().color = th::kShown;
        th::tween(pulse(item, 1.2f, 1.1f));
        item.add<s3_dec>();
    }
}

void s3::move4(std::string name) {
    Obj item = find(name);
    item.setParent(find("tub2"));
    th::stopTweens(item);
}

void s3::bin8() {
    end();
    TsAdsManager::ShowVideoAd();
    bringInNext(*this);
}

void s3::end() { celebrate(*this); }

void s3::gonext() { engine().loadScene(scene::kMini); }

}  // namespace game

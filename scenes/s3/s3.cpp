#include "s3.h"

#include "platform/engine.h"
#include "shared/celebration.h"
#include "platform/tween/tweens.h"
#include "shared/tween_names.h"
#include "s3_dec.h"
#include "s3_drag.h"
#include "shared/services/game_manager.h"
#include "shared/services/ts_ads_manager.h"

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
// The pulse the hand, every item and "next" share (T6, T16, T18 differ only in size).
th::TweenRequest pulse(Obj o, float x, float y) {
    return scaleTo(o).x(x).y(y).time(0.9f).ease(Ease::InBounce).loop(Loop::PingPong);
}
}  // namespace

void s3::start() {
    objects = engine().findWithTag("char");
    fishclear = true;
    decclear = true;
    th::tween(moveTo(find("hand")).x(kHandX).y(kHandInY).time(1).ease(Ease::OutElastic).onComplete("bin", object()));  // T1
    find("w").button().enabled = false;
    find("ww").sprite().color = th::kHidden;
    // The fish swim, each from where it stands to its mark, over and over.
    th::tween(moveTo(find("f1")).x(-2.15f).y(-0.89f).time(6).loop(Loop::Restart).onComplete("", object()));  // T2
    th::tween(moveTo(find("f2")).x(-0.14f).y(-0.89f).time(5).loop(Loop::Restart).onComplete("", object()));  // T3
    th::tween(moveTo(find("f4")).x(-0.38f).y(-0.45f).time(6).loop(Loop::Restart).onComplete("", object()));  // T4
    th::tween(moveTo(find("f3")).x(-2.03f).y(-0.45f).time(5).loop(Loop::Restart).onComplete("", object()));  // T5
}

void s3::bin() {
    Obj hand = find("hand");
    th::tween(pulse(hand, 1.2f, 1.1f));  // T6
    hand.add<s3_drag>();
}

void s3::move3(Obj f) {
    c = f;
    if (find("h").childCount() == 1)
        th::tween(moveTo(find("hand")).x(-3.75f).y(0.45f).time(1).ease(Ease::OutElastic).onComplete("bin2", object()));  // T7
}

void s3::bin2() {
    th::tween(rotateTo(find("hand")).z(51.54f).time(1).onComplete("bin3", object()));  // T8
}

void s3::pour(Obj fish) {
    th::tween(moveTo(fish).x(-0.103f).y(0.1029f).local().time(1).onComplete("bin4", object()));  // T9
}

void s3::bin3() {
    Obj h = find("h");
    if (h.childCount() == 1) {
        c.setParent(find("bowl"));
        pour(find(GameManager::Instance().s));
        return;
    }
    while (h.childCount() > 0) {
        c = h.child(0);
        c.setParent(find("bowl"));
        pour(c);
    }
}

void s3::bin4() {
    find("fish").playSound();
    Obj hand = find("hand");
    th::tween(rotateTo(hand).z(0).time(0).onComplete("", object()));  // T10
    th::tween(moveTo(hand).x(kHandX).y(kHandBackY).time(1).ease(Ease::OutElastic).onComplete("", object()));  // T11
    // After the fourth fish the hand only waits for T13 to take it away; a
    // press then would stop that delayed exit and leave the hand on screen.
    if (fishclear) hand.add<s3_drag>();
}

void s3::update() {
    if (find("bowl").childCount() == 4 && fishclear) {
        find("i").sprite().color = th::kShown;
        th::tween(moveTo(find("table")).x(-6.62f).y(-2.199f).local().time(1).delay(1).onComplete("", object()));  // T12
        find("w").button().enabled = true;
        th::tween(moveTo(find("hand")).x(8).y(5).time(1).delay(1.5f).ease(Ease::OutElastic).onComplete("", object()));  // T13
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
    th::tween(scaleTo(find("water")).y(0).time(3).onComplete("bin5", object()));  // T14
}

void s3::bin5() {
    find("tap").stopSound();
    bin6();
}

void s3::bin6() {
    th::tween(moveTo(find("tub2")).x(-3.85f).y(-2.199f).time(1).ease(Ease::OutElastic).onComplete("", object()));  // T15
    for (Obj item : objects) {
        item.sprite().color = th::kShown;
        th::tween(pulse(item, 1.2f, 1.1f));  // T16
        item.add<s3_dec>();
    }
}

void s3::move4(std::string n) {
    Obj item = find(n);
    item.setParent(find("tub2"));
    th::stopTweens(item);
}

void s3::bin8() {
    end();
    TsAdsManager::ShowVideoAd();
    Obj next = find("next");
    th::tween(moveTo(next).x(3.79f).y(-2.59f).time(1).onComplete("", object()));  // T17
    th::tween(pulse(next, 1.4f, 1.2f));  // T18
}

void s3::end() { celebrate(*this); }

void s3::gonext() { engine().loadScene(4); }

}  // namespace game

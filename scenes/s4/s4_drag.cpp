/*
 * Turns strokes of the held sponge, shower or towel into small changes of sprite alpha, and tells
 * the s4 controller when a stage's amount is full or used up. The carrying object's name picks the
 * branch: pressing swaps the hints, dragging passes the motion test and then one tool's rule,
 * releasing puts the tool back. Progress lives in the sprites, so a stroke broken off goes on from
 * the same amount at the next press. Sponge and shower read the alpha again after changing it, so
 * the frame that crosses the limit also reports it.
 */
#include "s4_drag.h"

#include "platform/tween/tweens.h"
#include "s4.h"

namespace game {

using th::Obj;
using th::Vec3;

void s4_drag::describe(th::ClassBuilder<s4_drag>& c) {
    describeFamily(c);
    c.field("vec1", &s4_drag::vec1)
        .field("a", &s4_drag::a)
        .field("b", &s4_drag::b)
        .field("c", &s4_drag::c)
        .field("f1", &s4_drag::f1)
        .field("objects", &s4_drag::objects)
        .method("cdown", &s4_drag::cdown);
}

void s4_drag::start() {
    objects = engine().findWithTag("char");
    f1 = 1;
    // restoreSort puts back the order saved here, so this has to run before the first press lifts
    // the object.
    recordHome();
    if (name() == "spang") {
        // Foam already full: nothing to rub, the sponge goes at once.
        if (alpha("bub") == 1)
            if (auto* s = controller().get<s4>()) s->task5();
        if (f1 == 1) setAlpha("bub", 0.2f);
    }
}

void s4_drag::pressSteps() {
    const std::string& n = name();
    if (n == "spang") {
        setColor(find("i2"), th::kHidden);
        setColor(find("i3"), th::kShown);
    } else if (n == "shower") {
        setColor(find("i4"), th::kHidden);
        setColor(find("i3"), th::kShown);
    } else if (n == "cloth") {
        setColor(find("i5"), th::kHidden);
        for (const char* spot : kSpotNames)
            th::tween(th::Tw::scaleTo(find(spot)).x(1.4f).y(1.2f).time(0.9f).ease(th::Ease::InBounce)
                          .loop(th::Loop::PingPong));
    }
}

// Compares with the position recorded by an earlier call; a call that records never reports
// motion. For x of 0, 0.1, 0.2 and 0.3 in turn it gives false, true, false, true. The limit is on
// the squared distance, so 1e-10 stands for a move of 0.00001.
bool s4_drag::moved() {
    Vec3 p = object().position();
    if (a == 0) {
        vec1 = p;
        a = 1;
    }
    Vec3 d = vec1 - p;
    if (d.x * d.x + d.y * d.y + d.z * d.z >= 1e-10f) {
        a = 0;
        b = 0;
    }
    return a == 0;
}

// A still frame returns before any rule, so it also leaves running sound and water alone; leaving
// the body area on a moving frame, or letting go, stops them.
void s4_drag::dragTest() {
    if (!moved()) return;
    const std::string& n = name();
    if (n == "spang") sponge();
    else if (n == "shower") shower();
    else if (n == "cloth") towel();
}

void s4_drag::sponge() {
    Obj soapp = find("soapp");
    if (kBody.contains(object().position())) {
        float foam = alpha("bub");
        if (foam < 1) {
            setAlpha("bub", foam + 0.005f);
            if (!soapp.soundPlaying()) soapp.playSound();
        }
        if (alpha("bub") >= 1) {
            setColor(find("i3"), th::kHidden);
            if (auto* s = controller().get<s4>()) s->task5();
        }
    } else {
        soapp.stopSound();
    }
}

void s4_drag::shower() {
    Obj wp = find("wp"), ws = find("ws");
    if (kBody.contains(object().position())) {
        // Only the first "char" object guards the rinse. A scene without one
        // is faulty; the rinse then goes on unguarded rather than reading past
        // the end.
        float guard = 0;
        if (objects.empty())
            engine().log().faultOnce("s4_drag:char:" + engine().sceneName(),
                                     "scene '" + engine().sceneName() + "': no object tagged 'char'");
        else
            guard = objects.front().sprite().color.a;
        // The test comes before cdown lowers the guard, so a guard of exactly 0 lets one more step
        // through; below 0 the foam falls no further.
        if (guard >= 0) {
            setAlpha("bub", alpha("bub") - 0.01f);
            // Our emitters start over when played again; the water should
            // keep flowing, so it is only started when it is not running.
            if (!wp.particlesPlaying()) wp.playParticles();
            if (!ws.soundPlaying()) ws.playSound();
            cdown();
        }
        if (alpha("bub") <= 0) {
            wp.stopParticles();
            if (auto* s = controller().get<s4>()) s->task9();
        }
    } else {
        wp.stopParticles();
        if (ws.soundPlaying()) ws.stopSound();
    }
}

void s4_drag::cdown() {
    for (Obj o : objects) {
        float left = o.sprite().color.a - 0.01f;
        setColor(o, {1, 1, 1, left});
    }
}

void s4_drag::towel() {
    bool allDry = true;
    for (const char* spot : kSpotNames)
        if (alpha(spot) > 0) {
            allDry = false;
            break;
        }
    // The last spot dried in an earlier moving frame: the towel's work is done.
    if (allDry)
        if (auto* s = controller().get<s4>()) s->task10();
    // The five areas do not overlap, so a frame dries one spot at most.
    for (int k = 0; k < 5; ++k) {
        if (!kSpots[k].contains(object().position())) continue;
        const char* spot = kSpotNames[k];
        if (alpha(spot) > 0) setAlpha(spot, alpha(spot) - 0.01f);
        // True again on each later moving frame over a dry spot, so task19 is called repeatedly
        // for it.
        if (alpha(spot) <= 0)
            if (auto* s = controller().get<s4>()) s->task19(find(spot));
    }
}

// Replaces the family's release steps whole, so no "backhome" sound plays and each tool goes to
// its own place. A hint comes back only while its stage has work left, such as foam of 0.6 under
// the sponge.
void s4_drag::releaseSteps() {
    showCursor();
    restoreSort();
    const std::string& n = name();
    if (n == "spang") {
        find("soapp").stopSound();
        setColor(find("i3"), th::kHidden);
        if (alpha("bub") == 1)
            if (auto* s = controller().get<s4>()) s->task5();
        if (alpha("bub") < 1) setColor(find("i2"), th::kShown);
        putAt({s4::kSpongeX, s4::kSpongeY, 0});
    } else if (n == "shower") {
        setColor(find("i3"), th::kHidden);
        find("wp").stopParticles();
        if (alpha("bub") > 0) setColor(find("i4"), th::kShown);
        putAt({s4::kShowerX, s4::kShowerY, 0});
        Obj ws = find("ws");
        if (ws.soundPlaying()) ws.stopSound();
    } else if (n == "cloth") {
        for (const char* spot : kSpotNames) th::stopTweens(find(spot));
        bool wet = false;
        for (const char* spot : kSpotNames) wet = wet || alpha(spot) > 0;
        if (wet) setColor(find("i5"), th::kShown);
        putAt(kTowelRest);
        // Let go right after the last spot dried: finish now, not on a stroke
        // the child has no hint to make.
        if (!wet)
            if (auto* s = controller().get<s4>()) s->task10();
    }
}

}  // namespace game

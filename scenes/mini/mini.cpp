#include "mini.h"

#include <string>

#include "corner/grownups.h"
#include "mini_drag.h"
#include "platform/engine.h"
#include "platform/tween/tweens.h"
#include "shared/services/game_manager.h"
#include "shared/build_index.h"

namespace game {

using th::Obj;
using th::Tw::moveTo;

void mini::describe(th::ClassBuilder<mini>& c) {
    c.field("rand", &mini::rand)
        .field("i", &mini::i)
        .field("count", &mini::count)
        .field("k", &mini::k)
        .field("s", &mini::s)
        .field("f1", &mini::f1)
        .field("f2", &mini::f2)
        .field("f3", &mini::f3)
        .field("bomb", &mini::bomb)
        .method("plaay", &mini::plaay)
        .method("re", &mini::re)
        .method("gonext", &mini::gonext)
        .method("again", &mini::again)
        .method("movebomb", &mini::movebomb)
        .method("rBox", &mini::rBox);
}

namespace {
// Panels slide in to the middle and out to the right.
void slide(Obj panel, float x, Obj self) { th::tween(moveTo(panel).x(x).y(0).time(1).onComplete("", self)); }
constexpr float kIn = -0.2f, kOut = 10.8f;  // out: past the widest (21:9) view
}  // namespace

void mini::start() {
    Obj flare = find("Flare");
    if (flare.particlesPlaying()) flare.stopParticles();
    auto& gm = GameManager::Instance();
    if (gm.save >= kSeries) {
        slide(find("banner2"), kIn, object());
        find("cheer").playSound();
        gm.m = 0;
        showCounts();  // the score stays readable behind the closing panel
    } else if (gm.tryy != 0) {
        again();
        gm.m = 0;
    } else {
        gm.tryy = 1;
        slide(find("banner"), kIn, object());
        gm.m = 0;
    }
}

void mini::plaay() {
    slide(find("banner"), kOut, object());
    again();
}

void mini::re() {
    slide(find("banner2"), kOut, object());
    auto& gm = GameManager::Instance();
    // Both tallies are cleared before again(), because its showCounts() writes them to the labels.
    gm.kill = 0;
    gm.save = 0;
    again();
}

void mini::gonext() { engine().loadScene(scene::kBath); }

void mini::showCounts() {
    auto& gm = GameManager::Instance();
    count.label().text = std::to_string(i);
    k.label().text = std::to_string(gm.kill);
    s.label().text = std::to_string(gm.save);
}

void mini::again() {
    i = 10;
    movebomb();
    showCounts();
    countdown(0.2f);
}

void mini::movebomb() {
    int pick = engine().random().range(0, 3);
    // 0 and 1 both give f1 and leave rand at 1; 2 gives f2 and 3 gives f3.
    Obj item = pick == 3 ? f3 : pick == 2 ? f2 : f1;
    rand = pick == 0 ? 1 : pick;
    // Taken before the item is reparented to "min", since the bomb's place and the skipped trigger
    // both depend on this holder.
    Obj holder = item.parent();
    addHolderTriggers(holder);
    th::Vec3 at = holder.localPosition();
    bomb.setLocalPosition({at.x + 1, at.y, 0});
    item.setParent(find("min"));
    item.add<mini_drag>();
}

void mini::addHolderTriggers(Obj except) {
    for (const char* name : kHolders) {
        Obj holder = find(name);
        if (holder == except) continue;
        th::BoxCollider& box = holder.addCollider();
        // The volume covers the holder as drawn: its size comes from the scene.
        if (holder.hasSprite() && holder.sprite().sized) box.size = holder.sprite().size;
        box.trigger = true;
    }
}

void mini::countdown(float duration) {
    // With tap-to-move or a switch on, the grown-ups may slow the clock or stop
    // it until the item is saved.
    const corner::GrownUps* grownUps = corner::GrownUps::of(engine());
    float pace = grownUps ? corner::turnPace(grownUps->settings()) : 1.0f;
    if (pace <= 0 && GameManager::Instance().m != 1) return wait(0.1f, [this, duration] { countdown(duration); });
    wait(pace > 0 ? duration / pace : duration, [this] {
        --i;
        count.label().text = std::to_string(i);
        // The last counts tick softly, only while the toy still waits: a child
        // who has saved it needs no clock.
        if ((i == 3 || i == 2) && GameManager::Instance().m != 1) find("tick").playSound();
        if (i >= 2) countdown(0.6f);
        if (i == 1) {
            countdown(0.9f);
            Obj flare = find("Flare");
            flare.setLocalPosition(find("bomb").localPosition());
            flare.playParticles();
            find("fizz").playSound();
        }
        if (i == 0) {
            auto& gm = GameManager::Instance();
            if (gm.m == 1)
                ++gm.save;
            else
                ++gm.kill;
            engine().loadScene(scene::kMini);
        }
    });
}

void mini::rBox() {
    // An object here has one box collider. A holder that has one keeps it as
    // it is; one without gets a new collider that goes again at once.
    for (const char* name : kHolders) {
        Obj holder = find(name);
        if (holder.hasCollider()) continue;
        holder.addCollider();
        holder.removeCollider();
    }
}

}  // namespace game

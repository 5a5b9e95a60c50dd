// Every scene on the screens children hold, from 4:3 to 21:9, played by the
// autoplay player through the real scene files: at sampled frames, what a
// child can touch is wholly in view and clear of the advert band at the top,
// what a scene parks off screen stays out of sight, and a background covers
// the whole view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "support/menu_launch.h"
#include "support/world_box.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/input/input.h"
#include "platform/services.h"
#include "shared/drag/drag.h"

namespace {

using th::Obj;
using th::Vec2;

using support::ArtSizes;
using support::Box;
using support::worldBox;

struct Shape {
    const char* name;
    int w, h;
};
const Shape kShapes[] = {{"4:3", 1024, 768}, {"16:10", 1280, 800}, {"16:9", 1280, 720}, {"20:9", 2400, 1080},
                         {"21:9", 2520, 1080}};

// Each scene is played from its own start until the player has loaded the
// scene that follows it.
struct Play {
    int scene, next;
};
const Play kPlays[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 1}};

bool touchable(Obj o) {
    const th::BoxCollider* c = o.collider();
    if (!o.active() || !c || c->trigger) return false;
    if (o.hasButton() && o.button().interactable()) return true;
    for (th::Behaviour* b : o.behaviours())
        if (dynamic_cast<game::DragGrip*>(b) || b->className() == "RotateAxix") return true;
    return false;
}

// Kept at a corner of the screen: it belongs to the screen, not the scene.
bool onScreenCorner(Obj o) {
    for (th::Behaviour* b : o.behaviours())
        if (b->className() == "ScreenCorner") return true;
    return false;
}

class Watch {
public:
    Watch(th::Engine& e, const Shape& s) : e_(e), shape_(s) {}

    void sample() {
        const th::Camera& cam = e_.input().camera();
        float hw = cam.viewWidth() / 2, hh = cam.viewHeight() / 2;
        Box view{-hw, -hh, hw, hh};
        float band = float(th::bannerHeightPx(cam.screenH)) / float(cam.screenH) * cam.viewHeight();
        Box banner{-hw, hh - band, hw, hh};
        const Box design{-th::Camera::kDesignWidth / 2, -th::Camera::kDesignHeight / 2, th::Camera::kDesignWidth / 2,
                         th::Camera::kDesignHeight / 2};
        bool covered = false;
        std::map<uint32_t, Vec2> now;
        for (Obj o : e_.objects()) {
            if (!o.active()) continue;
            th::Vec3 p3 = o.position();
            Vec2 p{p3.x, p3.y};
            now[o.index()] = p;
            auto was = last_.find(o.index());
            bool resting = was != last_.end() && std::abs(was->second.x - p.x) < 1e-4f && std::abs(was->second.y - p.y) < 1e-4f;
            if (touchable(o) && o != e_.input().heldObject()) {
                Box c = worldBox(o, o.collider()->size, o.collider()->offset);
                if (resting && c.overlaps(view) && !c.inside(view)) fault(o, "is cut at the edge of the view", c);
                // At rest or on its way in: a press there would go to the band.
                if (c.overlaps(banner)) fault(o, "can be touched under the advert band", c);
            }
            if (o.hasSprite() && o.sprite().color.a > 0.02f && !o.sprite().art.empty()) {
                const th::Sprite& sp = o.sprite();
                Vec2 size = sp.sized ? sp.size : art_.of(sp.art);
                Box b = worldBox(o, size, {(0.5f - sp.pivot.x) * size.x, (0.5f - sp.pivot.y) * size.y});
                covered = covered || b.covers(view);
                if (resting && !b.overlaps(design) && b.overlaps(view) && !onScreenCorner(o))
                    fault(o, "is parked in sight", b);
            }
        }
        if (!covered) fault(Obj{}, "no background covers the view", view);
        last_ = std::move(now);
    }

    std::vector<std::string> faults;

private:
    void fault(Obj o, const char* what, const Box& b) {
        std::string key = e_.sceneName() + ":" + o.name() + ":" + what;
        if (!seen_.insert(key).second) return;
        std::stringstream s;
        s << shape_.name << " " << e_.sceneName() << " t=" << e_.time() << ": '" << o.name() << "' " << what << " " << b;
        faults.push_back(s.str());
    }

    th::Engine& e_;
    Shape shape_;
    ArtSizes art_;
    std::map<uint32_t, Vec2> last_;
    std::set<std::string> seen_;
};

class ScreenShapes : public ::testing::Test {
protected:
    th::Registry reg;
    ScreenShapes() { registerGame(reg); }
    ~ScreenShapes() override {
        autoplay::setClosing(autoplay::Closing::Replay);
    }
};

TEST_F(ScreenShapes, EverySceneFitsEveryShape) {
    autoplay::setClosing(autoplay::Closing::Replay);
    for (const Shape& shape : kShapes) {
        for (const Play& run : kPlays) {
            SCOPED_TRACE(testing::Message() << shape.name << " scene " << run.scene);
            th::Harness::Options o;
            o.scene = -1;
            o.width = shape.w;
            o.height = shape.h;
            th::Harness h(reg, o);
            h.load(run.scene);
            if (run.scene == 0) {
                // The privacy button belongs to the screen: at its bottom-right corner
                // (the grown-ups' corner has the bottom-left one).
                h.frames(1);
                const th::Camera& cam = h.engine().input().camera();
                th::Vec3 p = h.engine().find("PrivacyPolicies").position();
                EXPECT_NEAR(p.x, cam.viewWidth() / 2 - 0.5f, 1e-3);
                EXPECT_NEAR(p.y, -cam.viewHeight() / 2 + 0.5f, 1e-3);
            }
            Watch watch(h.engine(), shape);
            int frame = 0;
            h.afterFrame = [&](th::Harness&) {
                if (++frame % 5 == 0 && h.engine().sceneIndex() == run.scene) watch.sample();
            };
            EXPECT_TRUE(autoplay::playUntil(h, run.next, 600));
            for (const std::string& f : watch.faults) ADD_FAILURE() << f;
        }
    }
}

// The privacy panel, opened at each shape, lies whole on the screen and clear
// of the advert band, and its close button can be reached.
TEST_F(ScreenShapes, ThePrivacyPanelIsWholeOnEveryShape) {
    ArtSizes art;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        th::Harness h(reg, menutest::freshMenu(shape.w, shape.h));
        h.frames(1);
        h.tap("PrivacyPolicies");
        h.frames(1);
        th::Engine& e = h.engine();
        const th::Camera& cam = e.input().camera();
        float hw = cam.viewWidth() / 2, hh = cam.viewHeight() / 2;
        float band = float(th::bannerHeightPx(cam.screenH)) / float(cam.screenH) * cam.viewHeight();
        Box below{-hw, -hh, hw, hh - band};
        Obj panel = e.find("Policy");
        ASSERT_TRUE(panel.active());
        Box b = worldBox(panel, art.of(panel.sprite().art), {});
        EXPECT_TRUE(b.inside(below)) << b;
        Obj close = e.find("close");
        Box c = worldBox(close, close.collider()->size, close.collider()->offset);
        EXPECT_TRUE(c.inside(below)) << c;
        h.tap("close");
        EXPECT_FALSE(panel.active());
    }
}

}  // namespace

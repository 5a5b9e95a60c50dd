// Nothing flashes more than three times a second: every sprite of every scene
// file watched over a long stretch, played from the real files with their
// blinking hints switched on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "effects/effects.h"
#include "platform/engine_internal.h"
#include "platform/render/scene_draw.h"
#include "shared/build_index.h"
#include "support/game_test.h"

namespace {

constexpr double kStretch = 20;   // game seconds watched
constexpr size_t kMostChanges = 6;  // light/dark changes in any one second: three flashes

// When one thing of a sprite changed (shown or hidden, or its art while shown).
struct Channel {
    std::vector<double> at;
    // The most changes that fall within any one second.
    size_t mostInASecond() const {
        size_t most = 0;
        for (size_t i = 0, j = 0; j < at.size(); ++j) {
            while (at[j] - at[i] > 1 - 1e-6) ++i;
            most = std::max(most, j - i + 1);
        }
        return most;
    }
};

struct Watched {
    bool shown = false;
    std::string art;
    Channel shownChanges, artChanges;
};

bool shown(th::Obj o) { return o.active() && o.sprite().color.a > 0; }
// The art drawn now: an animation's frame, or the sprite's own.
std::string drawn(th::Obj o, double now) {
    const std::string* art = th::render::currentArt(*o.data(), now);
    return art ? *art : std::string();
}

class Flashes : public support::GameTest {
protected:
    std::map<std::pair<uint32_t, uint32_t>, Watched> watched;
    std::map<std::pair<uint32_t, uint32_t>, std::string> names;

    void look() {
        double t = e().time();
        for (th::Obj o : e().objects()) {
            if (!o.hasSprite()) continue;
            auto key = std::make_pair(o.index(), o.generation());
            auto [it, fresh] = watched.try_emplace(key);
            Watched& w = it->second;
            bool now = shown(o);
            if (fresh) {
                names[key] = o.name();
                w.shown = now;
                w.art = drawn(o, t);
                continue;
            }
            if (now != w.shown) w.shownChanges.at.push_back(t);
            std::string art = drawn(o, t);
            if (now && art != w.art) w.artChanges.at.push_back(t);
            w.shown = now;
            w.art = art;
        }
    }
};

// Each scene's hints are shown the way its celebration shows them: every
// blinking thing with what holds it, switched on.
TEST_F(Flashes, NoSceneFlashesMoreThanThreeTimesASecond) {
    for (int scene = game::scene::kMenu; scene <= game::scene::kBreak; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        watched.clear();
        names.clear();
        th::Harness::Options o;
        o.scene = scene;
        o.strict = false;  // the hints are switched on out of the scene's order
        start(o);
        h->frames(1);
        int blinking = 0;
        for (th::Obj b : e().objects()) {
            if (!b.get<effects::BlinkEffect>()) continue;
            ++blinking;
            for (th::Obj p = b; p; p = p.parent()) p.setActive(true);
        }
        for (int f = 0; f < int(kStretch * 60); ++f) {
            h->frames(1);
            look();
        }
        size_t changing = 0;
        for (auto& [key, w] : watched) {
            EXPECT_LE(w.shownChanges.mostInASecond(), kMostChanges) << names[key] << " shown and hidden";
            EXPECT_LE(w.artChanges.mostInASecond(), kMostChanges) << names[key] << "'s art";
            if (w.shownChanges.at.size() + w.artChanges.at.size() > kStretch) ++changing;
        }
        // Where the scene has blinking hints, they were seen blinking.
        if (blinking > 0) {
            EXPECT_GE(changing, size_t(blinking));
        }
    }
}

}  // namespace

#pragma once
// The ten-piece and the light and wire scenes, played from their real files
// through the harness. The build table around them is the test's own: index 1
// and 2 are the shipped files, 0 and 3 small stand-ins, so "next" can be seen
// to load the following scene whatever state the neighbours are in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/register.h"
#include "support/menu_launch.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/tween/tweens.h"

namespace dragtest {

class Scenes : public support::GameTest {
protected:
    menutest::FakeAudio audio;
    std::unique_ptr<menutest::Assets> assets;

    ~Scenes() override { h.reset(); }  // before the sound and the files it uses

    // Opens build index `scene` of the table [stand-in, s1, s2, stand-in].
    void open(int scene, uint64_t seed = 1) {
        std::string real = th::defaultAssetsDir() + "/scenes/";
        openTable({menutest::kStandIn, menutest::readText(real + "s1.json"), menutest::readText(real + "s2.json"),
                   menutest::kStandIn},
                  scene, seed);
    }

    // Opens build index `scene` of a build table of these scene texts.
    void openTable(const std::vector<std::string>& table, int scene, uint64_t seed = 1) {
        h.reset();  // the launch before goes before its files
        assets = std::make_unique<menutest::Assets>(table);
        th::Harness::Options o;
        o.scene = -1;
        o.seed = seed;
        o.assetsDir = assets->dir();
        start(o);
        audio.hear(h->engine());
        h->load(scene);
    }

    int order(const std::string& name) { return obj(name).sprite().order; }
    size_t tweensOn(const std::string& name) { return e().tweens().count(obj(name)); }
    // Presses `piece` and carries it towards `target` over 20 frames, until
    // `placed` holds, then lets go; the game time of the frame in which it
    // was placed, or -1.
    double carry(const std::string& piece, const std::string& target, const std::function<bool()>& placed) {
        th::Vec2 from = at(piece), to = at(target);
        h->press(from);
        double placedAt = -1;
        for (int f = 1; f <= 20 && placedAt < 0; ++f) {
            h->move(from + (to - from) * (float(f) / 20), 1);
            if (placed()) placedAt = e().time();
        }
        h->release();
        return placedAt;
    }
};

}  // namespace dragtest

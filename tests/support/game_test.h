#pragma once
// The one fixture of the tests that play the game through the harness: every
// class of the game registered, one launch at a time (each a fresh engine with
// its own game state), and the look-ups the scene tests share. A test's own
// fixture derives from it and adds what its scene needs (sound backends,
// stand-in scenes, the scene's controller).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/register.h"
#include "corner/grownups.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"

namespace support {

class GameTest : public ::testing::Test {
protected:
    th::Registry reg;
    std::unique_ptr<th::Harness> h;  // declared after what it uses, so it goes first

    GameTest() { registerGame(reg); }
    ~GameTest() override { h.reset(); }

    // A fresh launch with these options (the one before goes first).
    th::Harness& start(th::Harness::Options o) {
        h.reset();
        h = std::make_unique<th::Harness>(reg, std::move(o));
        return *h;
    }

    // A fresh launch with the grown-ups' corner around the game, on the real
    // menu, its sound going to `audio`.
    th::Harness& startWithCorner(const corner::Settings& s, th::AudioBackend* audio, uint64_t seed = 1,
                                 int width = 1280, int height = 720) {
        th::Harness::Options o;
        o.scene = -1;
        o.seed = seed;
        o.width = width;
        o.height = height;
        start(o);
        h->engine().setAudio(audio);
        std::string err;
        EXPECT_TRUE(corner::install(h->engine(), s, &err, seed)) << err;
        h->load(0);
        return *h;
    }

    th::Engine& e() { return h->engine(); }
    th::Obj obj(const std::string& name) { return e().find(name); }
    th::Vec2 at(const std::string& name) {
        th::Vec3 p = obj(name).position();
        return {p.x, p.y};
    }
    float alpha(const std::string& name) { return obj(name).sprite().color.a; }
};

}  // namespace support

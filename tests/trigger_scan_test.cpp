// The trigger check against a plain all-pairs reference built on overlaps():
// crowds of colliders moving every frame, under turned and stretched parents,
// with shapes, trigger flags and activity changing and objects coming and
// going, must be told exactly the entries the reference finds, in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/physics/triggers.h"
#include "support/probe.h"

namespace {

using th::Obj;

// Every active collider pair with a trigger, tested with overlaps() on
// worldBox(); pairs that begin to touch, told older object first, in the
// order of the objects' creation.
class Reference {
public:
    // Call this once a frame, after the moves and before the engine steps. It compares with the
    // pairs left by the last call, so a skipped or doubled call would lose or shift entries.
    std::vector<std::string> frame(th::Engine& e) {
        struct Collider {
            Obj o;
            th::Box box;
            bool trigger;
            uint64_t seq;
        };
        std::vector<Collider> cs;
        for (Obj o : e.objects())
            if (o.active() && o.collider())
                cs.push_back({o, th::worldBox(*o.data(), o.worldAffine()), o.collider()->trigger, o.data()->seq});
        std::set<std::pair<uint64_t, uint64_t>> now;
        std::vector<std::tuple<uint64_t, uint64_t, Obj, Obj>> entered;
        for (size_t i = 0; i < cs.size(); ++i)
            for (size_t j = i + 1; j < cs.size(); ++j) {
                const Collider &a = cs[i], &b = cs[j];
                // Two plain colliders never make a pair. With 200 colliders, 20 of them triggers,
                // 3790 of the 19900 pairs go on to the overlap test.
                if (!(a.trigger || b.trigger) || !th::overlaps(a.box, b.box)) continue;
                const Collider& older = a.seq < b.seq ? a : b;
                const Collider& newer = a.seq < b.seq ? b : a;
                // Keyed by creation number and not by name or slot, so an object made in the place
                // of a destroyed one forms a new pair.
                auto key = std::make_pair(older.seq, newer.seq);
                now.insert(key);
                if (!touching_.count(key)) entered.emplace_back(older.seq, newer.seq, older.o, newer.o);
            }
        // Replaced as a whole: a pair that parted, went inactive or was destroyed is forgotten,
        // and touching again counts as a new entry.
        touching_ = now;
        // The loops find pairs in the order of e.objects(), which need not be the order of
        // creation. A pair of numbers occurs once, so comparing the numbers settles it: (2, 9)
        // comes before (3, 4).
        std::sort(entered.begin(), entered.end(),
                  [](const auto& x, const auto& y) { return std::tie(std::get<0>(x), std::get<1>(x)) < std::tie(std::get<0>(y), std::get<1>(y)); });
        std::vector<std::string> told;
        for (auto& [s1, s2, first, second] : entered) {
            // Both objects are told, whichever of the two is the trigger.
            told.push_back(first.name() + ":enter " + second.name());
            told.push_back(second.name() + ":enter " + first.name());
        }
        return told;
    }

private:
    std::set<std::pair<uint64_t, uint64_t>> touching_;
};

struct Case {
    const char* what;
    int colliders, triggers, parents;
    float change;  // chance a frame that one collider's shape, flag or life changes
    int frames;
};

class Crowd {
public:
    Crowd(th::Engine& e, const Case& c, uint64_t seed) : e_(e), c_(c), rng_(seed) {
        // Parents are made before the pieces because make() may hang a piece under one of them.
        for (int i = 0; i < c.parents; ++i) {
            Obj p = e.create("parent" + std::to_string(i));
            p.setPosition({rng_.range(-4.0f, 4.0f), rng_.range(-2.0f, 2.0f), 0});
            p.setRotation(rng_.range(0.0f, 360.0f));
            p.setScale({rng_.range(0.5f, 1.6f), rng_.range(0.5f, 1.6f), 1});
            parents_.push_back(p);
        }
        for (int i = 0; i < c.colliders; ++i) make(i < c.triggers);
    }

    void move() {
        for (Obj p : parents_) {
            p.setRotation(p.rotation() + 1.5f);
            p.setScale(p.scale() * (1 + 0.01f * std::sin(float(e_.frameCount()) * 0.1f)));
            drift(p, {0.02f, -0.015f});
        }
        for (size_t i = 0; i < pieces_.size(); ++i) drift(pieces_[i], velocity_[i]);
        // With a change of 0 the roll is never below it, so the first case drifts and does nothing
        // else.
        if (rng_.range(0.0f, 1.0f) >= c_.change || pieces_.empty()) return;
        size_t i = size_t(rng_.range(0, int(pieces_.size()) - 1));
        Obj o = pieces_[i];
        switch (rng_.range(0, 6)) {
            case 0: o.setRotation(rng_.range(0.0f, 360.0f)); break;
            case 1: o.setScale({rng_.range(0.3f, 2.0f), rng_.range(0.3f, 2.0f), 1}); break;
            case 2: o.collider()->size = {rng_.range(0.0f, 1.5f), rng_.range(0.3f, 1.5f)}; break;
            case 3: o.collider()->trigger = !o.collider()->trigger; break;
            case 4: o.setActive(!o.activeSelf()); break;
            case 5: o.collider()->offset = {rng_.range(-0.3f, 0.3f), rng_.range(-0.3f, 0.3f)}; break;
            default:  // gone, and another in its place (likely its slot)
                o.destroy();
                // A piece and its velocity share an index, so both lists lose the same place, and
                // make() appends to both.
                pieces_.erase(pieces_.begin() + long(i));
                velocity_.erase(velocity_.begin() + long(i));
                make(rng_.range(0, 3) == 0);
        }
    }

private:
    void make(bool trigger) {
        Obj parent = !parents_.empty() && rng_.range(0, 2) == 0 ? parents_[size_t(rng_.range(0, int(parents_.size()) - 1))] : Obj{};
        // The counter only grows, so no name is used twice and a logged line points to one piece
        // even after others were destroyed.
        Obj o = e_.create("c" + std::to_string(made_++), parent);
        o.setPosition({rng_.range(-5.5f, 5.5f), rng_.range(-3.0f, 3.0f), 0});
        o.setRotation(rng_.range(0.0f, 360.0f));
        auto& c = o.addCollider();
        c.size = {rng_.range(0.3f, 1.2f), rng_.range(0.3f, 1.2f)};
        c.trigger = trigger;
        o.add<probe::Probe>();
        pieces_.push_back(o);
        velocity_.push_back({rng_.range(-0.03f, 0.03f), rng_.range(-0.03f, 0.03f)});
    }
    // Turns the velocity round when the step would leave the field, and leaves the new sign in v.
    // At x 5.49 with 0.03 the sum 5.52 is over 5.5, so the piece goes to 5.46 and keeps moving
    // left.
    static void drift(Obj o, th::Vec2& v) {
        th::Vec3 p = o.position();
        if (std::abs(p.x + v.x) > 5.5f) v.x = -v.x;
        if (std::abs(p.y + v.y) > 3.0f) v.y = -v.y;
        o.setPosition({p.x + v.x, p.y + v.y, 0});
    }
    // Takes the parents' step, which is a temporary. Inside, v has a name, so the call picks the
    // overload above and does not come back here. A turned sign is lost after the call.
    static void drift(Obj o, th::Vec2&& v) { drift(o, v); }

    th::Engine& e_;
    Case c_;
    th::Random rng_;
    std::vector<Obj> parents_, pieces_;
    std::vector<th::Vec2> velocity_;
    int made_ = 0;
};

// Returns the entries told since the last call, in order, and drops other events such as "awake"
// and "start". Clearing the list keeps one frame's entries out of the next comparison.
std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (auto& s : probe::events())
        if (s.find(":enter ") != std::string::npos) out.push_back(s);
    probe::events().clear();
    return out;
}

TEST(TriggerScan, TellsWhatTheAllPairsReferenceFinds) {
    const Case cases[] = {
        {"dense and drifting", 200, 20, 0, 0, 120},
        {"more than sixty-four triggers", 160, 90, 0, 0.2f, 80},
        {"under turning, stretched parents, shapes and lives changing", 90, 16, 6, 0.6f, 300},
        {"no plain colliders at all", 30, 30, 2, 0.3f, 100},
    };
    for (const Case& c : cases) {
        th::Registry reg;
        probe::registerAll(reg);
        th::Engine e(reg, {});
        // The same seed in every run makes the crowd repeat, so a reported frame number can be
        // reached again.
        Crowd crowd(e, c, 7);
        Reference ref;
        probe::events().clear();
        size_t told = 0;
        for (int f = 0; f < c.frames; ++f) {
            crowd.move();
            // The reference looks after the crowd has moved and before the engine steps, so both
            // judge the same positions. Probes move nothing themselves.
            auto expected = ref.frame(e);
            e.frame(1 / 60.0f);
            auto got = entries();
            // Comparing whole lists checks order and number as well as names. The test ends at the
            // first difference, as the frames after it would tell little.
            ASSERT_EQ(got, expected) << c.what << ", frame " << f;
            told += got.size();
        }
        EXPECT_GT(told, size_t(20)) << c.what;  // the crowd did meet
    }
}

}  // namespace

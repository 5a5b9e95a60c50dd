#include "shared/speech/speaker.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/text/strings.h"

namespace game {

namespace {

// Each scene's invitation, said as it opens; its icon says the last words again.
struct Invitation {
    const char* scene;
    const char* key;
};
constexpr Invitation kInvitations[] = {{"s1", "say.s1"}, {"s2", "say.s2"}, {"s3", "say.s3"}, {"mini", "say.mini"},
                                       {"s4", "say.s4"}, {"s5", "say.s5"}, {"s6", "say.s6"}};

// Labels said when they come into view (a panel sliding in, a card shown):
// their own words, by their key.
struct Shown {
    const char* scene;
    const char* object;
};
constexpr Shown kShown[] = {{"mini", "title"}, {"mini", "title2"}, {"break", "break_title"}, {"example", "hint"}};

}  // namespace

const std::string& sayText(std::string_view key) { return th::tr(key); }

std::string sayLanguage() { return th::language().code; }

void say(th::Engine& engine, std::string_view key) {
    engine.speech().say(sayText(key), sayLanguage(), engine.time());
}

void Speaker::describe(th::ClassBuilder<Speaker>& c) {
    c.field("duck", &Speaker::duck).field("duckSeconds", &Speaker::duckSeconds).method("repeat", &Speaker::repeat);
}

void Speaker::sceneOpened() {
    auto& e = engine();
    watching_.clear();
    for (auto& s : kShown)
        if (e.sceneName() == s.scene) watching_.push_back({s.object});
    // A scene that loads itself again (the mini game's next turn) has been invited to already.
    if (e.sceneName() == scene_) return;
    scene_ = e.sceneName();
    for (auto& i : kInvitations)
        if (e.sceneName() == i.scene) say(e, i.key);
}

// Inside what the camera shows, and drawn (active all the way up).
bool Speaker::inView(th::Obj o) const {
    if (!o.active()) return false;
    const th::Camera& cam = engine().input().camera();
    th::Vec3 p = o.position();
    return std::abs(p.x) < cam.viewWidth() / 2 && std::abs(p.y) < cam.viewHeight() / 2;
}

void Speaker::update() {
    auto& e = engine();
    if (e.loadCount() != seenLoads_) {
        seenLoads_ = e.loadCount();
        sceneOpened();
    }
    for (Watch& w : watching_) {
        th::Obj o = e.tryFind(w.object);
        bool now = inView(o);
        if (now && !w.seen && o.label().key.rfind("say.", 0) == 0) say(e, o.label().key);
        w.seen = now;
    }
    th::Speech& speech = e.speech();
    speech.update(e.time());
    // The music goes down under the words and comes back after them; on the
    // break it is fading to silence, and must not come back up after words.
    float target = speech.speaking(e.time()) ? duck : 1.0f;
    if (e.sceneName() == "break") target = std::min(target, level_);
    float step = duckSeconds > 0 ? e.deltaTime() * (1 - duck) / duckSeconds : 1;
    level_ = level_ < target ? std::min(target, level_ + step) : std::max(target, level_ - step);
    e.setMusicDuck(level_);
    // The icon: in the scenes that speak, while a voice can say their words, and
    // not over the grown-ups' cards.
    bool speaks = std::any_of(std::begin(kInvitations), std::end(kInvitations),
                              [&](const Invitation& i) { return e.sceneName() == i.scene; });
    bool cardUp = e.tryFind("gate").activeSelf() || e.tryFind("corner_panel").activeSelf();
    object().child(0).setActive(speaks && !cardUp && speech.available(sayLanguage()) && speech.last());
}

void Speaker::repeat() {
    auto& e = engine();
    if (const th::SpokenLine* l = e.speech().last()) e.speech().say(l->text, l->language, e.time());
}

}  // namespace game

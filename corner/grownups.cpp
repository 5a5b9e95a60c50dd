#include "corner/grownups.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <variant>

#include "corner/tiles.h"
#include "platform/engine.h"
#include "platform/keep.h"
#include "platform/input/input.h"
#include "platform/scene_loader.h"
#include "platform/text/strings.h"
#include "platform/tween/tweens.h"
#include "shared/services/ts_ads_manager.h"

namespace corner {

namespace {

constexpr double kRememberEvery = 20;  // seconds of play between writes of today's play time

// A number as the gate says it, in the current language's own words.
const std::string& numberWord(int n) { return th::tr("gate.n" + std::to_string(n)); }

// Follows the order of the enum For, which ask casts to int: reordering it would mislabel the
// recorded questions.
const char* forName(int f) { return f == 0 ? "panel" : f == 1 ? "home" : "url"; }

}  // namespace

std::string sceneFile(const std::string& assetsDir) { return assetsDir + "/scenes/corner.json"; }

Remembered recall(th::Keep& keep, th::Log& log) {
    Remembered r;
    std::string why;
    auto text = keep.read(&why);
    if (!text && !why.empty()) log.warn("remembered settings not read: " + why);
    if (text && !readRemembered(*text, r, &why)) log.warn("remembered settings ignored (" + why + "): the defaults instead");
    return r;
}

bool install(th::Engine& e, const Settings& settings, std::string* error, std::optional<uint64_t> gateSeed,
             th::Keep* keep, const Remembered* remembered) {
    auto parsed = th::parseSceneFile(sceneFile(e.config().assetsDir), e.config().assetsDir, e.registry());
    if (auto* err = std::get_if<th::SceneError>(&parsed)) {
        if (error) *error = err->message;
        return false;
    }
    auto& scene = std::get<th::SceneData>(parsed);
    if (!layOutTiles(scene, error)) return false;
    th::instantiateScene(e, scene);
    th::Obj root = e.tryFind("corner");
    GrownUps* g = root.get<GrownUps>();
    if (!g) {
        if (error) *error = sceneFile(e.config().assetsDir) + ": no object \"corner\" with GrownUps";
        return false;
    }
    g->configure(settings, gateSeed, keep, remembered);
    // The hooks look the corner up each time: a handle, never a pointer.
    e.services().setUrlGate([root, &e](const std::string& url) {
        if (auto* c = root.get<GrownUps>()) return c->askUrl(url);
        e.log().warn("store link " + url + ": the grown-ups' corner is gone; not opened");
    });
    e.setLoadRedirect([root](int index) {
        auto* c = root.get<GrownUps>();
        return c ? c->redirect(index) : index;
    });
    return true;
}

void GrownUps::describe(th::ClassBuilder<GrownUps>& c) {
    c.field("menuScene", &GrownUps::menuScene)
        .field("breakScene", &GrownUps::breakScene)
        .field("fadeSeconds", &GrownUps::fadeSeconds)
        .field("margin", &GrownUps::margin)
        .field("bandHeight", &GrownUps::bandHeight)
        .field("wrongsBeforeRest", &GrownUps::wrongsBeforeRest)
        .field("restSeconds", &GrownUps::restSeconds)
        .field("maxRestSeconds", &GrownUps::maxRestSeconds)
        .field("forgetSeconds", &GrownUps::forgetSeconds)
        .method("askPanel", &GrownUps::askPanel)
        .method("askHome", &GrownUps::askHome)
        .method("key", &GrownUps::key)
        .method("closeGate", &GrownUps::closeGate)
        .method("music", &GrownUps::music)
        .method("sounds", &GrownUps::sounds)
        .method("limit", &GrownUps::limit)
        .method("kiosk", &GrownUps::kiosk)
        .method("tile", &GrownUps::tile)
        .method("privacy", &GrownUps::privacy)
        .method("language", &GrownUps::language)
        .method("forget", &GrownUps::forget)
        .method("closePrivacy", &GrownUps::closePrivacy)
        .method("closePanel", &GrownUps::closePanel);
}

GrownUps* GrownUps::of(th::Engine& engine) { return engine.tryFind("corner").get<GrownUps>(); }

void GrownUps::configure(const Settings& s, std::optional<uint64_t> gateSeed, th::Keep* keep,
                         const Remembered* remembered) {
    settings_ = s;
    keep_ = keep;
    settings_.remembering = keep != nullptr;
    if (remembered) kept_ = *remembered;
    // Never the game's seed: that is the same on every launch. The harness's
    // draws are its own, so the game's are the same with or without the gate.
    fixedQuestions_ = gateSeed.has_value();
    if (gateSeed) rng_.reseed(*gateSeed ^ 0x6a09e667f3bcc909ull);
    limitFrom_ = engine().time();
    // Today's play so far counts towards the limit: a restart does not start it afresh.
    if (keep_ && !kept_.day.empty() && kept_.day == keep_->today()) limitFrom_ -= kept_.played;
    keptAt_ = engine().time();
    if (s.kiosk != engine().services().kiosk()) engine().services().setKiosk(s.kiosk);
    if (!s.language.empty()) engine().setLanguage(s.language);
    engine().setCalm(s.calm);
    applyVolumes();
    showTiles();
}

void GrownUps::start() { placeIcons(); }

bool GrownUps::gateUp() const { return find("gate").activeSelf(); }

bool GrownUps::cardUp() const { return gateUp() || find("corner_panel").activeSelf(); }

bool GrownUps::resting() const { return restUntil_ > engine().time(); }

int GrownUps::draw(int lo, int hi) {
    if (fixedQuestions_) return rng_.range(lo, hi);
    // The system's randomness (in a browser, its crypto source).
    static std::random_device device;
    return std::uniform_int_distribution<int>(lo, hi)(device);
}

// A limit of 10 with the count begun at 30 s is due from 630 s on; a limit of 0 is never due.
bool GrownUps::breakDue() const {
    return settings_.limitMinutes > 0 && engine().time() - limitFrom_ >= settings_.limitMinutes * 60.0;
}

void GrownUps::update() {
    auto& e = engine();
    if (e.loadCount() != seenLoads_) {
        seenLoads_ = e.loadCount();
        breakFrom_ = e.sceneIndex() == breakScene ? e.time() : -1;
        // Set in the frame after the load, before the fade has cleared at all.
        e.setFadeSeconds(settings_.calm ? kCalmFadeSeconds : th::Engine::kFadeSeconds);
        if (settings_.calm)
            for (th::Obj o : e.objects())
                if (th::Particles* p = o.particles()) p->share = kCalmParticles;
        remember();
    }
    if (e.time() - keptAt_ >= kRememberEvery) remember();
    th::Obj gate = find("gate"), panel = find("corner_panel"), policy = find("corner_privacy");
    // A second finger on the card: a child's hand, not a grown-up answering.
    if (gate.activeSelf() && e.input().fingersDown() > 1) fail("fingers");
    if (gate.activeSelf() && find("gate_rest").activeSelf()) showRest();
    if (e.input().backKeyReleased() && (gate.activeSelf() || panel.activeSelf())) {
        e.input().consumeBack();  // the scene beneath never hears it
        if (gate.activeSelf()) fail("back");
        else if (policy.activeSelf()) closePrivacy();
        else closePanel();
    }
    bool covered = cardUp();
    bool inMenu = e.sceneIndex() == menuScene;
    find("grownups").setActive(inMenu && !covered);
    find("wayhome").setActive(!inMenu && !covered);
    // A child sees that play time is counted: the sand-timer by the icon, while
    // a limit runs (the break itself is unchanged).
    find("corner_timer").setActive(settings_.limitMinutes > 0 && breakFrom_ < 0 && !covered);
    placeIcons();
    applyVolumes();
}

// The bottom-left corner of the screen, whatever its shape: outside the top
// advert band, and above the band when the banner sits at the bottom.
void GrownUps::placeIcons() {
    const th::Camera& cam = engine().input().camera();
    float x = -cam.viewWidth() / 2 + margin;
    float y = -cam.viewHeight() / 2 + margin;
    if (TsAdsManager::BannerPosLoc == "Bottom") y += bandHeight;
    for (const char* name : {"grownups", "wayhome"}) find(name).setPosition({x, y, 0});
    find("corner_speaker").setPosition({x + 0.95f, y, 0});
    find("corner_timer").setPosition({x + 0.42f, y + 0.42f, 0});
}

void GrownUps::applyVolumes() {
    float music = settings_.music ? 1.0f : 0.0f;
    if (breakFrom_ >= 0 && fadeSeconds > 0)
        music *= std::max(0.0f, 1.0f - float(engine().time() - breakFrom_) / fadeSeconds);
    else if (breakFrom_ >= 0)
        music = 0;
    engine().setVolumes(music, settings_.sounds ? 1.0f : 0.0f);
    engine().setOutput(kQuietGains[std::clamp(settings_.quiet, 0, kQuietLevels - 1)], settings_.mono);
    engine().speech().setEnabled(settings_.voiceOn() && (settings_.music || settings_.sounds));
}

void GrownUps::click() {
    if (th::Obj c = find("corner_click")) c.playSound();
}

// ---- the gate ----------------------------------------------------------------

void GrownUps::ask(For what, const std::string& url) {
    auto& s = engine().services();
    if (gateUp()) return;  // one question at a time; a second tap changes nothing
    for_ = what;
    url_ = url;
    std::vector<std::pair<std::string, std::string>> args{{"for", forName(int(what))}};
    if (what == For::Url) args.emplace_back("url", url);
    if (resting()) {
        s.record("gate", "resting", std::move(args));
        showGate(true);
        return showRest();
    }
    // Two sums, each of two numbers from five to nineteen (the words every
    // language's table has): four digits, and the likeliest answer comes up
    // about once in 225 questions, where the rests allow six tries in ten minutes.
    answer_.clear();
    for (const char* line : {"gate_question", "gate_question2"}) {
        int a = draw(5, 19), b = draw(5, 19);
        answer_ += std::to_string(a + b);
        find(line).label().text = th::trWith("gate.sum", {{"a", numberWord(a)}, {"b", numberWord(b)}});
    }
    typed_.clear();
    showTyped();
    s.record("gate", "ask", std::move(args));
    showGate(true);
}

void GrownUps::key(std::string digit) {
    if (!gateUp() || digit.size() != 1) return;
    click();
    if (answer_.compare(typed_.size(), 1, digit) != 0) return fail("wrong");
    typed_ += digit;
    showTyped();
    if (typed_ == answer_) pass();
}

// "1 8   _ _": the digits typed so far, each sum's two apart from the other's.
void GrownUps::showTyped() {
    std::string shown;
    for (size_t i = 0; i < answer_.size(); ++i) {
        if (i) shown += i % 2 ? " " : "   ";
        shown += i < typed_.size() ? typed_[i] : '_';
    }
    find("gate_answer").label().text = shown;
}

void GrownUps::closeGate() {
    if (gateUp()) fail("closed");
}

void GrownUps::pass() {
    showGate(false);
    wrongs_ = 0;
    restLength_ = 0;
    engine().services().record("gate", "pass");
    switch (for_) {
        case For::Panel:
            showTiles();
            find("corner_panel").setActive(true);
            break;
        case For::Home:
            // From the break a grown-up has said yes: the play time counts afresh.
            if (engine().sceneIndex() == breakScene) limitFrom_ = engine().time();
            remember();
            loadOwn(menuScene);
            break;
        case For::Url: engine().services().openUrlPassed(url_); break;
    }
    url_.clear();
}

void GrownUps::fail(const char* why) {
    bool answered = !answer_.empty() && std::string(why) == "wrong";
    showGate(false);
    auto& s = engine().services();
    s.record("gate", "fail", {{"why", why}});
    url_.clear();
    if (!answered) return;
    const double now = engine().time();
    // Left alone long enough after its last rest, the gate forgets the row.
    if (restLength_ > 0 && now - restUntil_ >= forgetSeconds) wrongs_ = 0, restLength_ = 0;
    if (++wrongs_ < wrongsBeforeRest) return;
    restLength_ = restLength_ > 0 ? std::min<double>(restLength_ * 2, maxRestSeconds) : restSeconds;
    restUntil_ = now + restLength_;
    s.record("gate", "rest", {{"seconds", std::to_string(int(restLength_))}});
}

void GrownUps::showGate(bool on) {
    find("gate").setActive(on);
    find("gate_pad").setActive(on);
    find("gate_rest").setActive(false);
    if (!on) answer_.clear();
}

// The padlock sleeps in place of the keypad; the card closes as before
// (its close button, Back), and opens the keypad again once the rest is over.
void GrownUps::showRest() {
    if (!resting()) {
        showGate(false);
        return;
    }
    find("gate_pad").setActive(false);
    find("gate_rest").setActive(true);
    int minutes = int(std::ceil((restUntil_ - engine().time()) / 60.0));
    find("gate_rest_time").label().text =
        minutes == 1 ? th::tr("gate.try_again_1") : th::trWith("gate.try_again", {{"n", std::to_string(minutes)}});
}

void GrownUps::askPanel() { ask(For::Panel); }
void GrownUps::askHome() { ask(For::Home); }

void GrownUps::askUrl(const std::string& url) {
    auto& s = engine().services();
    // Kiosk is tested first, so it refuses links even when the gate is switched off.
    if (settings_.kiosk) {
        s.record("gate", "refused", {{"url", url}, {"why", "kiosk"}});
        return;
    }
    if (!settings_.gate) return s.openUrlPassed(url);
    ask(For::Url, url);
}

// ---- the panel ---------------------------------------------------------------

void GrownUps::showTiles() {
    for (const Tile& t : tiles()) {
        th::Obj o = find(t.name);
        o.sprite().art = std::string(t.art) + (!t.on || t.on(settings_) ? "" : "_off");
        o.child(0).label().text = t.text(settings_);
    }
    // The note says what this launch really keeps (nothing with --no-remember, after Forget, or headless).
    th::Label& note = find("panel_note").label();
    note.key = settings_.remembering ? "corner.note_kept" : "corner.note_none";
    note.text = th::tr(note.key);
}

void GrownUps::tile(std::string name) {
    const Tile* t = findTile(name);
    if (!t) return;
    Settings before = settings_;
    (this->*t->tap)();
    // What the grown-up changed is remembered, whatever the tile: field by field.
    bool changed = false;
    for (const Field& f : fields())
        if (std::string now = f.get(settings_); now != f.get(before)) changed = f.set(kept_.settings, now) || changed;
    if (changed) remember();
}

void GrownUps::remember() {
    keptAt_ = engine().time();
    if (!keep_) return;
    kept_.day = keep_->today();
    kept_.played = std::max(0.0, engine().time() - limitFrom_);
    if (keep_->write(rememberedText(kept_)) || keepFailed_) return;
    keepFailed_ = true;  // said once; the game plays on with what it has
    engine().log().warn("the settings could not be remembered on this device");
}

void GrownUps::forget() {
    click();
    if (keep_) keep_->forget();
    keep_ = nullptr;
    settings_.remembering = false;
    kept_ = {};
    showTiles();
}

void GrownUps::music() {
    click();
    settings_.music = !settings_.music;
    showTiles();
    applyVolumes();
}

void GrownUps::sounds() {
    settings_.sounds = !settings_.sounds;
    showTiles();
    applyVolumes();
    click();  // heard when the sounds come back on
}

void GrownUps::limit() {
    click();
    // Takes the first step above the present limit, or goes back to 0 when there is none: 0, 10,
    // 20, 30, 0. A launch limit of 15 moves to 20, and one of 45 to 0.
    int next = kLimitSteps[0];
    for (int m : kLimitSteps)
        if (m > settings_.limitMinutes) {
            next = m;
            break;
        }
    settings_.limitMinutes = next;
    limitFrom_ = engine().time();  // a new limit counts from now
    showTiles();
}

void GrownUps::kiosk() {
    click();
    settings_.kiosk = !settings_.kiosk;
    engine().services().setKiosk(settings_.kiosk);
    showTiles();
}

// For a child who cannot drag: each tap steps the setting on.
void GrownUps::tapToMove() {
    click();
    settings_.tapToMove = !settings_.tapToMove;
    showTiles();
}

void GrownUps::switchAccess() {
    click();
    settings_.switches = (settings_.switches + 1) % 3;
    showTiles();
}

void GrownUps::scanSpeed() {
    click();
    settings_.scanSeconds = settings_.scanSeconds >= kMaxScan ? kMinScan : settings_.scanSeconds + 1;
    showTiles();
}

void GrownUps::turnClock() {
    click();
    using C = Settings::TurnClock;
    settings_.turnClock = settings_.turnClock == C::Normal ? C::Half : settings_.turnClock == C::Half ? C::None : C::Normal;
    showTiles();
}

void GrownUps::voice() {
    click();
    settings_.voice = settings_.voiceOn() ? Settings::Voice::Off : Settings::Voice::On;
    showTiles();
    applyVolumes();
}

// Louder to quieter, then round again.
void GrownUps::quiet() {
    settings_.quiet = (settings_.quiet + 1) % kQuietLevels;
    showTiles();
    applyVolumes();
    click();  // heard at the new level
}

void GrownUps::mono() {
    click();
    settings_.mono = !settings_.mono;
    showTiles();
    applyVolumes();
}

void GrownUps::calm() {
    click();
    settings_.calm = !settings_.calm;
    engine().setCalm(settings_.calm);
    showTiles();
}

void GrownUps::privacy() {
    click();
    find("corner_privacy").setActive(true);
}

void GrownUps::language() {
    click();
    const auto& all = th::languages();
    size_t at = 0;
    while (at < all.size() && all[at].code != th::language().code) ++at;
    // A language whose table cannot be read is stepped over, or the tile
    // would stop at it for good.
    for (size_t step = 1; step < all.size(); ++step)
        if (engine().setLanguage(all[(at + step) % all.size()].code)) {
            settings_.language = th::language().code;
            break;
        }
    showTiles();
}

void GrownUps::closePrivacy() {
    click();
    find("corner_privacy").setActive(false);
}

void GrownUps::closePanel() {
    click();
    // The privacy card goes too, or it would still be active when the panel next opens.
    find("corner_privacy").setActive(false);
    find("corner_panel").setActive(false);
}

// ---- the play-time limit -----------------------------------------------------

void GrownUps::loadOwn(int index) {
    // Noted before the load is asked for, so redirect can recognise it within this frame and let
    // it through even when a break is due.
    ownLoadFrame_ = engine().frameCount();
    engine().loadScene(index);
}

// With a 10 minute limit, a change from scene 3 to scene 4 after 600 s gives breakScene instead.
// Leaving the break scene is never redirected, or there would be no way out of it.
int GrownUps::redirect(int index) {
    auto& e = engine();
    if (ownLoadFrame_ == e.frameCount()) return index;  // the way home is the grown-up's own choice
    // A scene that loads itself again (the mini game's next turn) is still the same activity.
    if (!breakDue() || index == e.sceneIndex() || e.sceneIndex() == breakScene) return index;
    e.log().info("play-time limit of " + std::to_string(settings_.limitMinutes) + " min reached: a break");
    return breakScene;
}

// ---- the hold ----------------------------------------------------------------

void CornerHold::describe(th::ClassBuilder<CornerHold>& c) {
    c.field("seconds", &CornerHold::seconds).field("target", &CornerHold::target).field("method", &CornerHold::method);
}

void CornerHold::onPointerDown() {
    since_ = time();
    holding_ = true;
    dots(0);
}

void CornerHold::onPointerDrag() {
    if (!holding_) return;
    auto& in = engine().input();
    if (in.pick(in.pointerScreen()) != object()) {  // slid off: start again next time
        holding_ = false;
        return dots(0);
    }
    // Progress is worked out only in drag events: 1 s into a 2 s hold gives 0.5. With seconds at 0
    // or less the first drag completes the hold.
    float p = seconds > 0 ? float(time() - since_) / seconds : 1;
    dots(p);
    if (p < 1) return;
    // Cleared before the call, so further drags of the same press can't call the method again.
    holding_ = false;
    dots(0);
    engine().callMethod(target, method);
}

void CornerHold::onPointerUp() {
    holding_ = false;
    dots(0);
}

// Child i lights once progress reaches (i + 1) / n: with four dots, 0.5 lights two and 0 lights
// none. A child without a sprite still takes up its share.
void CornerHold::dots(float progress) {
    int n = object().childCount();
    for (int i = 0; i < n; ++i) {
        th::Obj d = object().child(i);
        if (d.hasSprite()) d.sprite().color.a = progress * float(n) >= float(i + 1) ? 1.0f : 0.0f;
    }
}

// ---- kiosk and the break scene's looks ----------------------------------------

void HiddenInKiosk::update() {
    bool k = engine().services().kiosk();
    // Writes only when the mode changes. The object itself stays active; its alpha and its button
    // are switched together.
    if (k == hidden_) return;
    hidden_ = k;
    object().sprite().color.a = k ? 0.0f : 1.0f;
    object().button().enabled = !k;
}

void Breathe::describe(th::ClassBuilder<Breathe>& c) {
    c.field("scale", &Breathe::scale).field("seconds", &Breathe::seconds);
}

void Breathe::start() {
    th::tween(th::Tw::scaleTo(object())
                  .xy(scale.x, scale.y)
                  .time(seconds)
                  .ease(th::Ease::InOutSine)
                  .loop(th::Loop::PingPong));
}

void Drift::describe(th::ClassBuilder<Drift>& c) {
    c.field("by", &Drift::by).field("seconds", &Drift::seconds).field("offset", &Drift::offset);
}

// The starting point is kept because update places the object from it afresh, so no error builds
// up.
void Drift::start() { from_ = object().localPosition(); }

void Drift::update() {
    if (seconds <= 0) return;
    // t runs from 0 up to 1 and starts over: with seconds 3 and offset 0.5, a time of 2.25 gives
    // 1.25, wrapped to 0.25. The alpha is a half sine wave, zero at both ends, which hides the
    // jump back to the start.
    double t = std::fmod(time() / seconds + double(offset), 1.0);
    object().setLocalPosition({from_.x + by.x * float(t), from_.y + by.y * float(t), from_.z});
    object().sprite().color.a = float(std::sin(t * 3.14159265358979));
}

}  // namespace corner

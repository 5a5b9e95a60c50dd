/*
 * Keeps the running game: a slot table of objects with their behaviours, the frame that drives
 * them, scene changes, and the playing state of sounds and particles. Public calls mostly pass to
 * the core, which owns the slots, the roots, the waiting routines and the queue of behaviours yet
 * to start. A handle is a slot index with a generation, so it goes dead when its object is
 * destroyed, while the memory stays until the flush late in the frame. That delay lets a behaviour
 * destroy or remove itself from its own method. A scene change asked for during a frame waits for
 * its end, after the flush.
 */
#include "engine.h"

#include <algorithm>

#include "engine_internal.h"

#include "input/input.h"
#include "particle_presets.h"
#include "physics/triggers.h"
#include "scene_loader.h"
#include "text/strings.h"
#include "tween/tweens.h"

namespace th {

namespace {
// The destructor takes its engine out, so the back is the newest one still alive.
std::vector<Engine*> gAlive;     // in the order they were made
// Also set while an engine is being destroyed, so that its last handlers find it as the current
// one.
Engine* gFraming = nullptr;      // the engine inside frame(), if any
}  // namespace

// An engine inside its frame wins over a newer one; outside a frame the newest answers, and with
// none alive the result is null.
Engine* Engine::current() {
    if (gFraming) return gFraming;
    return gAlive.empty() ? nullptr : gAlive.back();
}

// The seed is read from config_, because the parameter has been moved from by then. Members
// initialise in the order they are declared, so config_ has to stay declared before random_.
Engine::Engine(const Registry& registry, EngineConfig config)
    : registry_(registry), config_(std::move(config)), random_(config_.seed) {
    // Comes before the parts are built, so code they run can already find this engine through
    // current(), unless another engine is inside its frame.
    gAlive.push_back(this);
    core_ = std::make_unique<EngineCore>(*this);
    log_.strict = config_.strict;
    tweens_ = std::make_unique<Tweens>(*this);
    input_ = std::make_unique<Input>(*this);
    triggers_ = std::make_unique<Triggers>(*this);
    scenes_ = std::make_unique<SceneLibrary>(config_.assetsDir);
    services_.setLogger([this](const std::string& s) { log_.warn(s); });
    // A broken table is not logged here: every load reports its fault.
    if (!config_.assetsDir.empty()) scenes_->loadIndex();
    std::string why;
    if (!loadStrings(config_.assetsDir, &why)) log_.warn(why);
    // Each game starts in its own language, whatever the one before chose.
    why.clear();
    // An empty reason after a failure means the code is unknown; otherwise the reason says what
    // went wrong with it. Either way the game goes on in English.
    if (!th::setLanguage(config_.language, &why)) {
        log_.warn(why.empty() ? "unknown language " + shownName(config_.language) + ": English" : why + ": English");
        th::setLanguage("en");
    }
}

// On failure the old language stays and the result is false; an unknown code with no reason given
// is not logged. On success the texts already on show are looked up again by key, while labels
// without a key keep the text they have.
bool Engine::setLanguage(std::string_view code) {
    std::string why;
    if (!th::setLanguage(code, &why)) {
        if (!why.empty()) log_.warnOnce("language:" + std::string(code), why + ": the language stays " + th::language().code);
        return false;
    }
    core_->forEachLive([](Obj, ObjectData& d) {
        if (d.label && !d.label->key.empty()) d.label->text = tr(d.label->key);
    });
    return true;
}

Engine::~Engine() {
    log_.strict = false;
    // Behaviours told of the end, or going with their objects, may still use
    // the launch's values: this engine's, whatever others are alive. So the
    // objects go first, while this is the current engine.
    Engine* outer = gFraming == this ? nullptr : gFraming;
    // When an engine is destroyed inside its own frame, outer is null, so the line that puts it
    // back never leaves a pointer to a dead engine.
    gFraming = this;
    core_->shutdown();
    core_.reset();
    launchValues_.clear();
    gFraming = outer;
    std::erase(gAlive, this);
}

// Pays the onDisable still owed to each behaviour while all the objects exist, so a handler can
// still read the others. The objects themselves go afterwards, with the core.
void EngineCore::shutdown() {
    for (auto& s : slots_)
        if (s.obj)
            for (auto& b : s.obj->behaviours)
                if (!b->removed_ && b->enabledState_) {
                    b->enabledState_ = false;
                    b->onDisable();
                }
    routines_.clear();
}

// ---- objects ---------------------------------------------------------------

Obj EngineCore::handle(uint32_t index) {
    // An index out of range or a slot with no object gives the empty handle.
    if (index >= slots_.size() || !slots_[index].obj) return {};
    return Obj(&engine_, index, slots_[index].gen);
}

Obj Engine::create(std::string name, Obj parent) { return core_->create(std::move(name), parent); }

// Reuses the slot freed last, or adds one. The slot keeps its generation between objects: if slot
// 3 held an object at generation 4, destroy() made it 5, so the new object is (3, 5) and an old
// handle (3, 4) still finds nothing.
Obj EngineCore::create(std::string name, Obj parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    auto& slot = slots_[index];
    slot.obj = std::make_unique<ObjectData>();
    // The name is copied here before the next line moves it into the id; swapped round, the name
    // would be lost.
    slot.obj->name = name;
    slot.obj->id = std::move(name);
    slot.obj->seq = ++seq_;
    Obj o(&engine_, index, slot.gen);
    // A dead or empty parent is no error: the object becomes a root.
    if (auto* p = parent.data()) {
        slot.obj->parent = parent.index();
        p->children.push_back(index);
    } else {
        roots_.push_back(index);
    }
    return o;
}

// Lists a parent before its children and siblings in the order they were attached. This is the
// scene order that look-ups and updates follow. A dying object hides its whole subtree.
void EngineCore::scanOrder(uint32_t index, std::vector<Obj>& out) {
    auto& d = *slots_[index].obj;
    if (d.dying) return;
    out.push_back(Obj(&engine_, index, slots_[index].gen));
    for (uint32_t c : d.children) scanOrder(c, out);
}

std::vector<Obj> Engine::objects() { return core_->objects(); }

std::vector<Obj> EngineCore::objects() {
    std::vector<Obj> out;
    out.reserve(slots_.size());
    for (uint32_t r : roots_) scanOrder(r, out);
    return out;
}

// Scenes look objects up by name every frame, so this walks the tree and
// stops at the first, without listing every object as objects() does.
Obj EngineCore::findInOrder(uint32_t index, std::string_view name) {
    auto& d = *slots_[index].obj;
    if (d.dying) return {};
    if (d.name == name) return Obj(&engine_, index, slots_[index].gen);
    for (uint32_t c : d.children)
        if (Obj o = findInOrder(c, name)) return o;
    return {};
}

Obj EngineCore::find(std::string_view name) {
    for (uint32_t r : roots_)
        if (Obj o = findInOrder(r, name)) return o;
    return {};
}

Obj Engine::tryFind(std::string_view name) {
    // The first in scene order, as a scene's author would expect.
    return core_->find(name);
}

// Unlike tryFind(), treats a missing object as a fault, logged once for each scene and name, since
// callers may ask every frame. The caller still gets an empty handle to test.
Obj Engine::find(std::string_view name) {
    Obj o = tryFind(name);
    if (!o)
        log_.faultOnce("find:" + sceneName_ + ":" + std::string(name),
                       "scene '" + sceneName_ + "': no object named '" + shownName(name) + "'");
    return o;
}

// Builds the full object list on each call, so it costs more than a look-up by name. The result is
// in scene order and includes inactive objects.
std::vector<Obj> Engine::findWithTag(std::string_view tag) {
    std::vector<Obj> out;
    for (Obj o : objects())
        if (o.data()->tag == tag) out.push_back(o);
    return out;
}

size_t Engine::liveObjectCount() const { return core_->liveObjectCount(); }
size_t Engine::liveBehaviourCount() const { return core_->liveBehaviourCount(); }
size_t Engine::routineCount() const { return core_->routineCount(); }

// Inactive objects count; those waiting for the flush do not.
size_t EngineCore::liveObjectCount() const {
    size_t n = 0;
    for (auto& s : slots_)
        if (s.obj && !s.obj->dying) ++n;
    return n;
}

size_t EngineCore::liveBehaviourCount() const {
    size_t n = 0;
    for (auto& s : slots_)
        if (s.obj && !s.obj->dying)
            for (auto& b : s.obj->behaviours)
                if (!b->removed_) ++n;
    return n;
}

// Gives indices, parent first, as a fixed list that callers can walk while handlers change the
// tree.
void EngineCore::collectSubtree(uint32_t index, std::vector<uint32_t>& out) const {
    out.push_back(index);
    for (uint32_t c : slots_[index].obj->children) collectSubtree(c, out);
}

// Works in three passes: detach, tell the behaviours, then mark as dying and kill the handles.
// Nothing is freed here; flushDead() does that later. A second call with the same handle does
// nothing, as it no longer resolves.
void EngineCore::destroy(Obj o) {
    if (!o.data()) return;
    std::vector<uint32_t> sub;
    collectSubtree(o.index(), sub);
    // Detach from the parent (or the roots) at once: look-ups no longer see it.
    auto& d = *slots_[o.index()].obj;
    auto& siblings = d.parent == kNoIndex ? roots_ : slots_[d.parent].obj->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), o.index()), siblings.end());
    // Behaviours hear of it while their object can still be read.
    for (uint32_t i : sub) {
        auto& od = *slots_[i].obj;
        // Goes by index because a handler may add a behaviour, and a growing vector would break
        // iterators.
        for (size_t k = 0; k < od.behaviours.size(); ++k) disableBehaviour(*od.behaviours[k]);
    }
    for (uint32_t i : sub) {
        auto& od = *slots_[i].obj;
        // Without this check the slot would enter dead_ twice and then the free list twice, and
        // two new objects would share it.
        if (od.dying) continue;  // a disable handler destroyed it already
        od.dying = true;
        if (od.sound && od.sound->voice && engine_.audio_) engine_.audio_->stop(od.sound->voice);
        slots_[i].gen++;  // every handle to it is now nothing
        dead_.push_back(i);
    }
}

// Clears the flag before the call, so a handler that destroys or removes its own behaviour does
// not bring on a second onDisable.
void EngineCore::disableBehaviour(Behaviour& b) {
    if (!b.enabledState_) return;
    b.enabledState_ = false;
    b.onDisable();
}

// Wakes a subtree that has just become active. awake() runs once in a behaviour's life, while the
// debt of an onDisable is renewed at each activation. start() is only queued, for startPending()
// to run. Children that are switched off themselves return at once, with all below them.
void EngineCore::awakeIfActive(Obj o) {
    auto* d = o.data();
    if (!d || !o.active()) return;
    for (size_t k = 0; k < d->behaviours.size(); ++k) {
        Behaviour& b = *d->behaviours[k];
        if (b.removed_) continue;
        if (!b.awoken_) {
            b.awoken_ = true;
            b.awake();
            // awake() may have removed the behaviour, or deactivated or destroyed the object.
            // Reading d is still possible then, because the memory lasts until flushDead().
            if (b.removed_ || !o.active()) continue;
        }
        if (!b.enabledState_ && b.enabled_) {
            b.enabledState_ = true;
        }
        // An object switched off and on again before its start ran may still be in the queue, so
        // it is looked for first.
        if (!b.started_ && std::find(pendingStart_.begin(), pendingStart_.end(), &b) == pendingStart_.end())
            pendingStart_.push_back(&b);
    }
    for (size_t c = 0; c < d->children.size(); ++c) awakeIfActive(handle(d->children[c]));
}

// activeSelf is the object's own switch, while active() also depends on its ancestors. Switching
// on a child of an inactive parent only records the wish: it was inactive and still is, so nothing
// runs. When the parent comes on, awakeIfActive() reaches the child.
void EngineCore::setActive(Obj o, bool on) {
    auto* d = o.data();
    if (!d || d->activeSelf == on) return;
    bool wasActive = o.active();
    d->activeSelf = on;
    bool nowActive = o.active();
    if (wasActive == nowActive) return;
    std::vector<uint32_t> sub;
    collectSubtree(o.index(), sub);
    if (!nowActive) {
        for (uint32_t i : sub) {
            auto& od = *slots_[i].obj;
            for (size_t k = 0; k < od.behaviours.size(); ++k) {
                Behaviour* b = od.behaviours[k].get();
                disableBehaviour(*b);
                // Waiting routines end with their object's activity.
                std::erase_if(routines_, [b](const Routine& r) { return r.owner == b; });
            }
        }
    } else {
        awakeIfActive(o);
    }
}

// ---- behaviours ------------------------------------------------------------

Behaviour* Engine::addBehaviour(Obj o, const ClassInfo& info) { return core_->attach(o, info, true); }

// With wake false the behaviour is attached asleep, and awakeIfActive() wakes it later. A dead
// handle gives null. The pointer returned may belong to a behaviour that its own awake() has
// already removed; it stays readable until the next flush.
Behaviour* EngineCore::attach(Obj o, const ClassInfo& info, bool wake) {
    auto* d = o.data();
    if (!d) return nullptr;
    auto b = info.make();
    b->engine_ = &engine_;
    b->obj_ = o;
    b->info_ = &info;
    b->serial_ = ++behaviourSerial_;
    Behaviour* raw = b.get();
    d->behaviours.push_back(std::move(b));
    if (wake && o.active()) {
        raw->awoken_ = true;
        raw->awake();
        if (!raw->removed_ && o.active()) {
            raw->enabledState_ = raw->enabled_;
            pendingStart_.push_back(raw);
        }
    }
    return raw;
}

// A class missing from the registry is logged as an error and gives null.
Behaviour* Engine::addBehaviour(Obj o, std::type_index type) {
    const ClassInfo* info = registry_.find(type);
    if (!info) {
        log_.error(std::string("behaviour class not registered: ") + type.name());
        return nullptr;
    }
    return addBehaviour(o, *info);
}

void Engine::removeBehaviour(Behaviour* b) { core_->removeBehaviour(b); }

// Marks first, then calls onDisable, so a handler that removes the same behaviour again returns at
// once. The object is erased only in flushDead(), which removedAny_ tells to look for it; a
// behaviour may therefore remove itself in the middle of a method.
void EngineCore::removeBehaviour(Behaviour* b) {
    if (!b || b->removed_) return;
    b->removed_ = true;
    disableBehaviour(*b);
    std::erase_if(routines_, [b](const Routine& r) { return r.owner == b; });
    removedAny_ = true;
}

// Calls the method on each behaviour of the object that has it, not just the first. An empty
// method name or a dead target is ignored, but a live object on which none has it is a fault,
// logged once.
void Engine::callMethod(Obj target, std::string_view method, const std::string& arg) {
    if (method.empty()) return;
    auto* d = target.data();
    if (!d) return;
    bool any = false;
    for (size_t k = 0; k < d->behaviours.size(); ++k) {
        Behaviour* b = d->behaviours[k].get();
        if (b->removed_) continue;
        if (const MethodInfo* m = b->info_->method(method)) {
            any = true;
            m->call(*b, arg);
            d = target.data();
            if (!d) return;  // the call destroyed its own object
        }
    }
    if (!any)
        log_.faultOnce("call:" + std::string(method) + ":" + d->name,
                       "scene '" + sceneName_ + "': object '" + d->name + "' has no method '" + std::string(method) + "'");
}

void Engine::wait(Behaviour* owner, float seconds, std::function<void()> then) {
    core_->wait(owner, seconds, std::move(then));
}

// Notes the frame as well as the due time, so that runRoutines() can hold the routine back until a
// later frame. The sequence number settles ties. A removed or inactive owner gets no routine at
// all.
void EngineCore::wait(Behaviour* owner, float seconds, std::function<void()> then) {
    if (!owner || owner->removed_ || !owner->object().active()) return;
    routines_.push_back({owner, engine_.time_ + double(seconds), engine_.frames_, ++routineSeq_, std::move(then)});
}

// ---- frame -----------------------------------------------------------------

void EngineCore::startPending() {
    // Behaviours added while starting others start in this same phase.
    while (!pendingStart_.empty()) {
        // Takes the queue away before running it, because start() may add behaviours and so grow
        // the queue; those form the next batch.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Behaviour* b : batch) {
            // A behaviour skipped for being inactive leaves the queue without having started;
            // awakeIfActive() queues it again when its object comes back.
            if (b->removed_ || b->started_ || !b->object().active()) continue;
            b->started_ = true;
            b->start();
        }
    }
}

// Lists the live behaviours first, so changes to the tree during an update cannot upset the walk,
// and one added now has its first update next frame. Each is asked again before its turn, as an
// earlier update may have disabled or destroyed it. The pointers hold because nothing is freed
// before flushDead().
void EngineCore::runUpdates() {
    std::vector<Behaviour*> live;
    for (Obj o : objects()) {
        if (!o.active()) continue;
        for (auto& b : o.data()->behaviours)
            if (b->live()) live.push_back(b.get());
    }
    for (Behaviour* b : live)
        if (b->live()) b->update();
}

// Moves the due routines out before running any, since a routine may call wait() and change the
// list being walked.
void EngineCore::runRoutines() {
    std::vector<Routine> due;
    for (auto it = routines_.begin(); it != routines_.end();) {
        // A wait of 0 seconds asked in frame 10 is due at once, but the frame test holds it until
        // frame 11, so a routine that keeps renewing itself runs once a frame. The small tolerance
        // absorbs rounding in the summed time.
        if (it->frame < engine_.frames_ && it->due <= engine_.time_ + 1e-9) {
            due.push_back(std::move(*it));
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
    // With waits due at 5.30 and 5.28 both caught in one frame, the 5.28 one runs first; equal
    // times run in the order they were asked for.
    std::stable_sort(due.begin(), due.end(), [](const Routine& a, const Routine& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& r : due) {
        // Its owner may have gone (or gone inactive) while others ran.
        if (r.owner->removed_ || !r.owner->object().active()) continue;
        r.fn();
    }
}

// Frees what destroy() and removeBehaviour() only marked. Call it when no behaviour's method is
// still running, as frame() does after the tweens, or that method would lose its own object.
void EngineCore::flushDead() {
    if (!dead_.empty()) {
        auto dead = std::move(dead_);
        dead_.clear();
        for (uint32_t i : dead) {
            auto& od = *slots_[i].obj;
            for (auto& b : od.behaviours) {
                Behaviour* raw = b.get();
                // The routines and the start queue hold plain pointers, so they must let go before
                // the second pass frees the behaviours.
                std::erase_if(routines_, [raw](const Routine& r) { return r.owner == raw; });
                std::erase(pendingStart_, raw);
            }
        }
        for (uint32_t i : dead) {
            slots_[i].obj.reset();
            freeSlots_.push_back(i);
        }
    }
    if (removedAny_) {
        removedAny_ = false;
        for (auto& s : slots_) {
            if (!s.obj) continue;
            auto& bs = s.obj->behaviours;
            // Only the start queue needs clearing here: removeBehaviour() dropped the routines,
            // and wait() takes none from a removed owner.
            for (auto& b : bs)
                if (b->removed_) std::erase(pendingStart_, b.get());
            std::erase_if(bs, [](const std::unique_ptr<Behaviour>& b) { return b->removed_; });
        }
    }
}

// The clock moves first, so all phases of a frame see the same time. Starts come before triggers,
// input and updates, so a behaviour has started before its first event. The flush comes after all
// game code, and a scene change last, when no behaviour is running.
void Engine::frame(float dt) {
    // Inside its frame, this engine is the launch whatever others are alive
    // (restored on the way out, a throw included).
    struct Framing {
        // This initialiser runs before the constructor's body, so it keeps the engine that was
        // framing before this one.
        Engine* outer = gFraming;
        explicit Framing(Engine* e) { gFraming = e; }
        ~Framing() { gFraming = outer; }
    } framing(this);
    dt_ = dt;
    time_ += double(dt);
    ++frames_;
    core_->startPending();
    triggers_->step();
    input_->dispatch();
    core_->runUpdates();
    core_->runRoutines();
    tweens_->step(dt);
    core_->flushDead();
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        // Cleared before loading, so a loadScene() made by the new scene's own code is kept for
        // the next frame.
        pendingLoad_ = -1;
        if (loadRedirect_) index = loadRedirect_(index);
        loadSceneNow(index);
    }
}

// ---- scenes ----------------------------------------------------------------

void Engine::loadScene(int index) {
    // Only notes the request; frame() carries it out. The last valid index asked for in a frame
    // wins, and an unknown one is logged and leaves an earlier request standing.
    if (!scenes_->fileFor(index)) {
        log_.error(scenes_->missing(index));
        return;
    }
    pendingLoad_ = index;
}

void EngineCore::clearSceneObjects() {
    // Walks a copy because destroy() takes entries out of roots_. Only a root's persistent flag
    // counts: a persistent child goes with its parent.
    for (uint32_t r : std::vector<uint32_t>(roots_)) {
        Obj o = handle(r);
        if (o.data() && !o.data()->persistent) destroy(o);
    }
    flushDead();
    engine_.input_->clear();
    engine_.triggers_->clear();
}

// Finds and parses the file before touching the old scene, so with a missing or broken file the
// current scene carries on. The error is logged and also handed to the caller if asked for.
bool Engine::loadSceneNow(int index, std::string* error) {
    auto file = scenes_->fileFor(index);
    std::string err;
    if (!file) {
        err = scenes_->missing(index);
    } else {
        std::variant<SceneData, SceneError> fresh;
        const auto& parsed = config_.sceneCache ? config_.sceneCache->get(*file, scenes_->assetsDir(), registry_)
                                                : (fresh = parseSceneFile(*file, scenes_->assetsDir(), registry_));
        if (auto* e = std::get_if<SceneError>(&parsed)) {
            err = e->message;
        } else {
            core_->clearSceneObjects();
            // Compares with the old index, so it must come before the assignment below. The first
            // load and a reload of the same scene start no fade.
            if (loads_ > 0 && index != sceneIndex_) fadeFrom_ = time_;
            sceneIndex_ = index;
            ++loads_;
            instantiateScene(*this, std::get<SceneData>(parsed));
            return true;
        }
    }
    log_.error(err);
    if (error) *error = err;
    return false;
}

// Runs from 1 at the change of scene down to 0. With fadeSeconds_ at 2 and half a second gone, t
// is 0.25, the eased part is 0.0625 * 2.5 = 0.156, and the result is about 0.84. A negative start
// means there has been no change to fade from, and a length of 0 turns fading off.
float Engine::fade() const {
    if (fadeFrom_ < 0 || fadeSeconds_ <= 0) return 0;
    double t = (time_ - fadeFrom_) / double(fadeSeconds_);
    if (t >= 1) return 0;
    // Eased at both ends: the colour holds a moment, then the scene comes up softly.
    float f = float(std::max(0.0, t));
    return 1 - f * f * (3 - 2 * f);
}

// A negative index leaves the current one as it is.
void EngineCore::setSceneInfo(int index, std::string name, Color backdrop) {
    if (index >= 0) engine_.sceneIndex_ = index;
    engine_.sceneName_ = std::move(name);
    engine_.backdrop_ = backdrop;
}

// ---- sound, particles, materials --------------------------------------------

namespace {
// A sound or burst that does not loop stops playing at its end time.
bool playingAt(bool& playing, bool loop, double endsAt, double now) {
    // The flag is settled when someone asks, by comparing the clock with the end time. A loop
    // ignores its end time.
    if (playing && !loop && now >= endsAt - 1e-9) playing = false;
    return playing;
}
}  // namespace

// Playing again cuts off the earlier voice and starts over. The state is kept even without a
// backend: a clip of 1.5 seconds played at time 10 counts as playing until 11.5, with voice 0.
void EngineCore::soundPlay(Obj o) {
    Sound* s = componentOf(o, &Components::sound);
    if (!s) return missingComponent(o, "sound");
    if (s->voice && engine_.audio_) engine_.audio_->stop(s->voice);
    s->playing = true;
    s->endsAt = engine_.time_ + double(s->length);
    s->voice = engine_.audio_ ? engine_.audio_->play(s->clip, engine_.volumeOf(*s), s->loop) : 0;
}

// Values are brought into 0 to 1 before the comparison, so asking for 1.5 when the volume is
// already 1 changes nothing and disturbs no voice.
void Engine::setVolumes(float music, float sounds) {
    music = std::clamp(music, 0.0f, 1.0f);
    sounds = std::clamp(sounds, 0.0f, 1.0f);
    if (music == musicVolume_ && sounds == soundsVolume_) return;
    musicVolume_ = music;
    soundsVolume_ = sounds;
    refreshVolumes();
}

void Engine::setMusicDuck(float duck) {
    duck = std::clamp(duck, 0.0f, 1.0f);
    if (duck == musicDuck_) return;
    musicDuck_ = duck;
    refreshVolumes();
}

// Kept even when there is no backend to tell.
void Engine::setOutput(float gain, bool mono) {
    outputGain_ = std::clamp(gain, 0.0f, 1.0f);
    mono_ = mono;
    if (audio_) audio_->setOutput(outputGain_, mono_);
}

// Reaches the voices already started; a sound played later takes its volume in soundPlay().
void Engine::refreshVolumes() {
    if (!audio_) return;
    core_->forEachLive([&](Obj, ObjectData& d) {
        if (d.sound && d.sound->voice) audio_->setVolume(d.sound->voice, volumeOf(*d.sound));
    });
}

void EngineCore::soundStop(Obj o) {
    Sound* s = componentOf(o, &Components::sound);
    if (!s) return missingComponent(o, "sound");
    if (s->voice && engine_.audio_) engine_.audio_->stop(s->voice);
    // Forgetting the voice keeps later volume changes and destroy() from reaching for one that has
    // been stopped.
    s->voice = 0;
    s->playing = false;
}

bool EngineCore::soundPlaying(Obj o) {
    Sound* s = componentOf(o, &Components::sound);
    if (!s) {
        missingComponent(o, "sound");
        return false;
    }
    return playingAt(s->playing, s->loop, s->endsAt, engine_.time_);
}

void EngineCore::particlesPlay(Obj o) {
    Particles* p = componentOf(o, &Components::particles);
    if (!p) return missingComponent(o, "particle system");
    p->playing = true;
    p->startedAt = engine_.time_;
    p->endsAt = engine_.time_ + double(p->duration);
    // The counter moves on with each play and the multiplier is odd, so successive plays get
    // different seeds, while the same sequence of plays gives the same ones again.
    p->seed = uint32_t(++particleSeed_ * 2654435761u);
}

void EngineCore::particlesStop(Obj o) {
    Particles* p = componentOf(o, &Components::particles);
    if (!p) return missingComponent(o, "particle system");
    p->playing = false;
}

bool EngineCore::particlesPlaying(Obj o) {
    Particles* p = componentOf(o, &Components::particles);
    if (!p) {
        missingComponent(o, "particle system");
        return false;
    }
    return playingAt(p->playing, p->loop, p->endsAt, engine_.time_);
}

void EngineCore::missingComponent(Obj o, const char* component) {
    auto* d = o.data();
    if (!d) return;  // a dead handle is quietly nothing
    // The key uses the object's name, so objects sharing a name in one scene share one report.
    engine_.log_.faultOnce(std::string("component:") + component + ":" + engine_.sceneName_ + ":" + d->name,
                           "scene '" + engine_.sceneName_ + "': object '" + d->name + "' has no " + component);
}

// A material whose offset was never set has none: the result is (0, 0).
Vec2 Engine::materialOffset(const std::string& material) const {
    for (auto& [name, off] : materials_)
        if (name == material) return off;
    return {};
}

// Replaces an existing entry, so each name is in the list once and the look-up above can stop at
// the first match.
void Engine::setMaterialOffset(const std::string& material, Vec2 offset) {
    for (auto& [name, off] : materials_)
        if (name == material) {
            off = offset;
            return;
        }
    materials_.emplace_back(material, offset);
}

}  // namespace th

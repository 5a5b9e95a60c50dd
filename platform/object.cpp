/*
 * Turns calls on a handle into reads and writes of the object's data, which the engine's core
 * owns. Nearly every method first asks data() for the object and falls back to a default when
 * there is none. Only local position, rotation and scale are stored: world values are worked out
 * along the parent chain at each call, and the world setters convert back through the parent.
 * Hierarchy changes edit the parent link and the child or root lists together, while activation,
 * destruction and playback are passed to the core.
 */
#include "object.h"

#include <algorithm>
#include <cmath>

#include "engine.h"
#include "engine_internal.h"

namespace th {

namespace {
// Name, tag and id are returned by reference, so a handle to nothing needs a string that outlives
// the call.
const std::string kEmpty;
}

// Looked up by index and generation at each call and never stored in the handle; a default handle
// has no engine and gives null at once.
ObjectData* Obj::data() const { return e_ ? e_->core().data(index_, gen_) : nullptr; }
bool Obj::alive() const { return data() != nullptr; }

const std::string& Obj::name() const {
    auto* d = data();
    return d ? d->name : kEmpty;
}
const std::string& Obj::tag() const {
    auto* d = data();
    return d ? d->tag : kEmpty;
}
const std::string& Obj::id() const {
    auto* d = data();
    return d ? d->id : kEmpty;
}
void Obj::setName(std::string n) {
    if (auto* d = data()) d->name = std::move(n);
}

bool Obj::activeSelf() const {
    auto* d = data();
    return d && d->activeSelf;
}
// Climbs towards the root and stops at the first inactive object. Only reaching a root with every
// object on the way active gives true; a dead handle falls through to false.
bool Obj::active() const {
    auto* d = data();
    while (d) {
        if (!d->activeSelf) return false;
        if (d->parent == kNoIndex) return true;
        d = e_->core().handle(d->parent).data();
    }
    return false;
}
void Obj::setActive(bool on) {
    if (alive()) e_->core().setActive(*this, on);
}

Affine Obj::worldAffine() const {
    auto* d = data();
    if (!d) return {};
    Affine local = localAffine(*d);
    if (d->parent == kNoIndex) return local;
    // The parent stands on the left, so a point goes through the local transform first. With the
    // parent at (10, 0) turned 90 degrees, a child at local (2, 0) lands at (10, 2).
    return e_->core().handle(d->parent).worldAffine() * local;
}

namespace {
// World z, rotation and z scale accumulate simply along the parent chain.
struct ChainExtras {
    float z = 0, rot = 0, scaleZ = 1;
};
// Recurses to the root first, then adds each level on the way back. An object's z is scaled by its
// ancestors alone, so its own z scale is multiplied in last: a root at z 1 with z scale 2 and a
// child at local z 3 give 1 + 3 * 2 = 7.
ChainExtras chainOf(Engine* e, const ObjectData* d) {
    if (!d) return {};
    ChainExtras c = d->parent == kNoIndex ? ChainExtras{} : chainOf(e, e->core().handle(d->parent).data());
    c.z += d->localPos.z * c.scaleZ;
    c.rot += d->localRot;
    c.scaleZ *= d->localScale.z;
    return c;
}
ChainExtras chain(const Obj& o) { return chainOf(o.engine(), o.data()); }
}  // namespace

Vec3 Obj::position() const {
    auto* d = data();
    if (!d) return {};
    Affine w = worldAffine();
    return {w.tx, w.ty, chain(*this).z};
}

void Obj::setPosition(Vec3 p) {
    auto* d = data();
    if (!d) return;
    Obj par = parent();
    if (!par) {
        d->localPos = p;
        return;
    }
    Affine pw = par.worldAffine();
    // Undoes the parent's 2x2 part by its inverse. For a parent at (10, 0) turned 90 degrees, the
    // determinant is 1 and the world point (10, 2) gives rel (0, 2) and local (2, 0). A parent
    // with zero x or y scale has no inverse, and local x and y then become 0.
    float det = pw.a * pw.d - pw.b * pw.c;
    Vec2 rel{p.x - pw.tx, p.y - pw.ty};
    Vec2 local{0, 0};
    if (det != 0) local = {(pw.d * rel.x - pw.c * rel.y) / det, (-pw.b * rel.x + pw.a * rel.y) / det};
    ChainExtras pc = chain(par);
    // The reverse of chainOf: world z 7 under a parent at z 1 with z scale 2 gives (7 - 1) / 2 =
    // 3.
    float lz = pc.scaleZ != 0 ? (p.z - pc.z) / pc.scaleZ : 0;
    d->localPos = {local.x, local.y, lz};
}

float Obj::rotation() const {
    if (!data()) return 0;
    return normalizeDegrees(chain(*this).rot);
}
void Obj::setRotation(float degrees) {
    auto* d = data();
    if (!d) return;
    float parentRot = parent() ? chain(parent()).rot : 0;
    // World angle 30 under a parent at 90 gives -60, stored as 300.
    d->localRot = normalizeDegrees(degrees - parentRot);
}

// Multiplies the scales axis by axis and ignores rotation. A child of scale 1 turned 90 degrees
// under a parent of scale (2, 1, 1) still reports 2 on x, though its x axis now lies along the
// parent's unscaled y.
Vec3 Obj::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (auto* d = data(); d;) {
        s = {s.x * d->localScale.x, s.y * d->localScale.y, s.z * d->localScale.z};
        if (d->parent == kNoIndex) break;
        d = e_->core().handle(d->parent).data();
    }
    return s;
}

Vec3 Obj::localPosition() const {
    auto* d = data();
    return d ? d->localPos : Vec3{};
}
void Obj::setLocalPosition(Vec3 p) {
    if (auto* d = data()) d->localPos = p;
}
float Obj::localRotation() const {
    auto* d = data();
    return d ? normalizeDegrees(d->localRot) : 0;
}
void Obj::setLocalRotation(float degrees) {
    if (auto* d = data()) d->localRot = normalizeDegrees(degrees);
}
Vec3 Obj::scale() const {
    auto* d = data();
    return d ? d->localScale : Vec3{};
}
void Obj::setScale(Vec3 s) {
    if (auto* d = data()) d->localScale = s;
}

Obj Obj::parent() const {
    auto* d = data();
    if (!d || d->parent == kNoIndex) return {};
    return e_->core().handle(d->parent);
}

void Obj::setParent(Obj p, bool keepWorld) {
    auto* d = data();
    if (!d) return;
    // Refuse cycles: an object cannot go under itself or its descendants.
    for (Obj a = p; a; a = a.parent())
        if (a == *this) return;
    // The world values must be taken before the links change, since they are computed through the
    // old parent.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    // A live object's index stands in one list, its parent's children or the roots, so it leaves
    // the old one before joining the new. A `p` that refers to nothing makes the object a root.
    auto& from = d->parent == kNoIndex ? e_->core().roots() : e_->core().handle(d->parent).data()->children;
    from.erase(std::remove(from.begin(), from.end(), index_), from.end());
    if (auto* pd = p.data()) {
        d->parent = p.index();
        pd->children.push_back(index_);
    } else {
        d->parent = kNoIndex;
        e_->core().roots().push_back(index_);
    }
    if (keepWorld) {
        Vec3 ps = p ? p.lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        // World scale 6 under a parent of scale 2 becomes local 3; a parent scale of 0 gives 0
        // instead of a division by zero. The two setters below read the parent link, so they must
        // run after it has changed.
        d->localScale = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        setRotation(wr);
        setPosition(wp);
    }
}

int Obj::childCount() const {
    auto* d = data();
    return d ? int(d->children.size()) : 0;
}
Obj Obj::child(int i) const {
    auto* d = data();
    if (!d || i < 0 || i >= int(d->children.size())) return {};
    return e_->core().handle(d->children[size_t(i)]);
}

void Obj::destroy() {
    if (alive()) e_->core().destroy(*this);
}

// Detaching uses setParent's default, so the object keeps its place in the world when it leaves
// its parent.
void Obj::keepAcrossLoads() {
    auto* d = data();
    if (!d) return;
    // Only whole trees survive a load, so the object becomes a root.
    if (d->parent != kNoIndex) setParent({});
    d->persistent = true;
}

namespace {
// The object's own component, or a scratch value that is written to and thrown
// away; a missing one on a live object is a scene fault, logged once.
template <class C>
C& ownOrScratch(const Obj& o, std::optional<C> Components::*member, const char* what) {
    if (C* c = componentOf(o, member)) return *c;
    // A default handle has no engine to log to, so it gets the scratch value silently.
    if (o.engine()) o.engine()->core().missingComponent(o, what);
    static C scratch;
    // There is one scratch for each component type, reset at every miss, so values written after
    // one miss are not seen after the next. References from earlier misses point to the same
    // scratch.
    return scratch = C{};
}
}  // namespace

bool Obj::hasSprite() const { return componentOf(*this, &Components::sprite); }
Sprite& Obj::sprite() const { return ownOrScratch(*this, &Components::sprite, "sprite"); }
Label& Obj::label() const { return ownOrScratch(*this, &Components::label, "text label"); }
bool Obj::hasButton() const { return componentOf(*this, &Components::button); }
Button& Obj::button() const { return ownOrScratch(*this, &Components::button, "button"); }
bool Obj::hasCollider() const { return componentOf(*this, &Components::collider); }
BoxCollider* Obj::collider() const { return componentOf(*this, &Components::collider); }
Particles* Obj::particles() const { return componentOf(*this, &Components::particles); }
Sound* Obj::sound() const { return componentOf(*this, &Components::sound); }
BoxCollider& Obj::addCollider() {
    auto* d = data();
    if (!d) {
        static BoxCollider scratch;  // a dead handle's: thrown away
        return scratch = BoxCollider{};
    }
    // An existing collider is returned with its settings untouched.
    if (!d->collider) d->collider.emplace();
    return *d->collider;
}
void Obj::removeCollider() {
    if (auto* d = data()) d->collider.reset();
}

void Obj::playSound() const {
    if (e_) e_->core().soundPlay(*this);
}
void Obj::stopSound() const {
    if (e_) e_->core().soundStop(*this);
}
bool Obj::soundPlaying() const { return e_ && e_->core().soundPlaying(*this); }
void Obj::playParticles() const {
    if (e_) e_->core().particlesPlay(*this);
}
void Obj::stopParticles() const {
    if (e_) e_->core().particlesStop(*this);
}
bool Obj::particlesPlaying() const { return e_ && e_->core().particlesPlaying(*this); }

void Obj::playAnimation(const std::string& clip) const {
    auto* d = data();
    if (!d) return;
    if (!d->animation) return e_->core().missingComponent(*this, "sprite animation");
    // The clip is started with the engine's current time.
    d->animation->play(clip, e_->time());
}
void Obj::stopAnimation() const {
    auto* d = data();
    if (!d) return;
    if (!d->animation) return e_->core().missingComponent(*this, "sprite animation");
    d->animation->stop();
}

// Gives null for a dead handle, and for an unknown class name, which is also logged as an error.
Behaviour* Obj::addBehaviour(std::string_view className) const {
    if (!alive()) return nullptr;
    const ClassInfo* info = e_->registry().find(className);
    if (!info) {
        e_->log().error("no behaviour class '" + std::string(className) + "'");
        return nullptr;
    }
    return e_->addBehaviour(*this, *info);
}
void Obj::removeBehaviour(Behaviour* b) const {
    if (e_) e_->removeBehaviour(b);
}
// Behaviours marked as removed can still stand in the list, so they are skipped here and in
// behaviours().
Behaviour* Obj::firstBehaviour(bool (*is)(Behaviour&)) const {
    if (auto* d = data())
        for (auto& b : d->behaviours)
            if (!b->removed() && is(*b)) return b.get();
    return nullptr;
}
// The list is a copy, so behaviours added later do not appear in it; the pointers in it are
// borrowed and the object's own list keeps ownership.
std::vector<Behaviour*> Obj::behaviours() const {
    std::vector<Behaviour*> out;
    if (auto* d = data())
        for (auto& b : d->behaviours)
            if (!b->removed()) out.push_back(b.get());
    return out;
}

void Obj::send(std::string_view method) const {
    if (e_) e_->callMethod(*this, method);
}

}  // namespace th

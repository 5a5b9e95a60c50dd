/*
 * Passes lookups, clock reads and waits to engine_, which starts null and must be set first;
 * setEnabled flips the switch and settles any onDisable owed.
 */
#include "behaviour.h"

#include "engine.h"

namespace th {

const std::string& Behaviour::className() const { return info_->name; }

bool Behaviour::live() const { return !removed_ && enabled_ && started_ && obj_.active(); }

Obj Behaviour::find(std::string_view name) const { return engine_->find(name); }
double Behaviour::time() const { return engine_->time(); }
float Behaviour::deltaTime() const { return engine_->deltaTime(); }

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on || removed_) return;
    enabled_ = on;
    if (!on && enabledState_) {
        // Cleared before the call, so if onDisable calls setEnabled(true), the flag that sets is
        // not wiped afterwards.
        enabledState_ = false;
        onDisable();
    } else if (on && awoken_ && obj_.active()) {
        enabledState_ = true;
    }
}

void Behaviour::wait(float seconds, std::function<void()> then) {
    engine_->wait(this, seconds, std::move(then));
}

}  // namespace th

#include "behaviour.h"

#include "engine.h"

namespace th {

const std::string& Behaviour::className() const { return info_->name; }

bool Behaviour::live() const { return !removed_ && enabled && started_ && obj_.active(); }

Obj Behaviour::find(std::string_view name) const { return engine_->find(name); }
double Behaviour::time() const { return engine_->time(); }
float Behaviour::deltaTime() const { return engine_->deltaTime(); }

void Behaviour::wait(float seconds, std::function<void()> then) {
    engine_->wait(this, seconds, std::move(then));
}

}  // namespace th

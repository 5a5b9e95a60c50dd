#include "speech.h"

namespace th {

void Speech::setEnabled(bool on) {
    if (!on) cancel();
    enabled_ = on;
}

bool Speech::available(const std::string& language) const {
    return enabled_ && (!backend_ || backend_->hasVoice(language));
}

double Speech::secondsFor(const std::string& text) {
    // About 14 letters a second, as a calm voice reads to a child, and a breath around.
    return 0.4 + double(text.size()) / 14.0;
}

bool Speech::say(const std::string& text, const std::string& language, double now) {
    if (text.empty() || !available(language)) return false;
    if (speaking(now)) {
        // The same words again while they are said (a second tap) change nothing.
        if (!(spoken_.back().text == text && spoken_.back().language == language)) waiting_ = {text, language, now};
        return true;
    }
    waiting_ = {};
    spoken_.push_back({text, language, now});
    if (spoken_.size() > kKept) spoken_.pop_front();
    until_ = now + secondsFor(text);
    if (backend_) backend_->speak(text, language);
    return true;
}

void Speech::update(double now) {
    if (waiting_.text.empty() || speaking(now)) return;
    SpokenLine next = std::move(waiting_);
    waiting_ = {};
    say(next.text, next.language, now);
}

void Speech::cancel() {
    waiting_ = {};
    until_ = -1;
    if (backend_) backend_->cancel();
}

}  // namespace th

#pragma once
// Speech on the page: the browser's speech synthesis with the device's own
// voices (tablets carry good ones for their languages). Nothing is said
// before the first touch, as with sound; a language no voice fits says
// nothing (and the game hides its speaker icon).
#include "layer.h"
#include "../speech.h"
#include "audio.h"

namespace th::web {

class WebSpeech : public SpeechBackend {
public:
    explicit WebSpeech(const WebAudio& audio) : audio_(audio) {}
    bool hasVoice(const std::string& language) override;
    void speak(const std::string& text, const std::string& language) override;
    void cancel() override;

private:
    const WebAudio& audio_;  // its first touch is speech's too
};

}  // namespace th::web

/*
 * Hands speech to the page's own functions; text that comes before the audio is unlocked is
 * dropped, not queued.
 */
#include "speech.h"

#include "library.h"

namespace th::web {

bool WebSpeech::hasVoice(const std::string& language) { return th_speech_has(language.c_str()) != 0; }

void WebSpeech::speak(const std::string& text, const std::string& language) {
    if (audio_.unlocked()) th_speech_say(text.c_str(), language.c_str());
}

void WebSpeech::cancel() { th_speech_cancel(); }

}  // namespace th::web

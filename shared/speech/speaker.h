#pragma once
// The words said to the child: each scene's one-line invitation as it opens,
// the praise at each celebration, and the few labels a child is meant to
// read ("Save the toy!") as they come into view. A small speaker icon by the
// corner's icons says the last words again. The music ducks under them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace game {

// The words for a `say.` key in the current language.
const std::string& sayText(std::string_view key);
// The current language's code, for choosing a voice.
std::string sayLanguage();
// Says a key's words now (when speech is on and a voice fits).
void say(th::Engine& engine, std::string_view key);

class Speaker : public th::Behaviour {
public:
    float duck = 0.35f;        // the music's level under speech
    float duckSeconds = 0.3f;  // how long the music takes to go down or come back

    static void describe(th::ClassBuilder<Speaker>& c);
    void update() override;
    void repeat();  // the icon

private:
    struct Watch {
        std::string object;
        bool seen = false;
    };
    void sceneOpened();
    bool inView(th::Obj o) const;

    uint64_t seenLoads_ = UINT64_MAX;
    std::string scene_;
    std::vector<Watch> watching_;
    float level_ = 1;
};

}  // namespace game

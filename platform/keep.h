#pragma once
// The one small text this device keeps for the game between launches (the
// grown-ups' settings and today's play time): a file in the user's
// configuration folder on the desktop, local storage on the page. The game
// keeps nothing else anywhere, and no identifier.
#include <memory>
#include <optional>
#include <string>

namespace th {

class Keep {
public:
    virtual ~Keep() = default;
    // The kept text; nothing when none is kept (or it cannot be read: then `why`).
    virtual std::optional<std::string> read(std::string* why) = 0;
    // Replaces it whole: a reader never finds half of it. False when it cannot.
    virtual bool write(const std::string& text) = 0;
    virtual void forget() = 0;
    // Today on this device's calendar, "2027-01-02".
    virtual std::string today();
};

// $XDG_CONFIG_HOME/tinyhands.json, else ~/.config/tinyhands.json; empty when
// neither names an absolute folder.
std::string keptFilePath();

// The desktop's: a file written through a temporary beside it and a rename.
std::unique_ptr<Keep> fileKeep(std::string path);

}  // namespace th

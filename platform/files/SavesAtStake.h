// Whether the player's last answers are on the device: a save under way, or one that failed since the
// last that worked, leaves them at stake. Every line that says the program was cut short is made here,
// so that each says so when they are.
#pragma once

#include <string>

namespace platform {

class SavesAtStake {
public:
    // Any thread: a save begins; it ends on the device or not.
    static void saveBegun();
    static void saveEnded(bool onTheDevice);
    static bool atStake();
    // The line (without the program's name) for an end cut short, what: what was cut short.
    static std::string cutShortLine(const std::string& what);
};

}  // namespace platform

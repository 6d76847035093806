// Whether an X display still answers a new client: a connection the server cut while it goes on (another
// program ended the client, as xkill does) is told from a display that went away by this.
#pragma once

#include <string>

namespace platform {

class DisplayProbe {
public:
    // Connects to the display named as in DISPLAY ("[host]:number[.screen]") and asks to be set up,
    // without credentials: any answer, a refusal too, shows the server still serves. False when nothing
    // answers within limitMs, or the name cannot be reached. Opens no Xlib connection, so it is safe
    // inside Xlib's handler of a lost one.
    static bool answers(const std::string& displayName, int limitMs);
};

}  // namespace platform

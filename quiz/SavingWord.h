// What the player has been told about saving, decided here alone so that the last word stays true of
// the progress as it is now: each stop of saving and each return to it is said as it happens, however
// often; a cause of failure is said on stderr once for as long as saving stays stopped, whatever other
// cause comes between, so that a lasting fault does not fill the terminal, while the box up always
// names the cause of the latest failure.
#pragma once

#include <string>
#include <vector>

class SavingWord {
public:
    // The topic the host keeps the latest saving notice under: each one replaces the last.
    static constexpr const char* kTopic = "saving";

    struct Saying {
        bool line = false;  // the technical line goes to stderr
        bool box = false;   // the notice goes where the player looks, in place of the last one
    };

    // Saving failed, or cannot be done (progress held unread, the folder a file): line is what stderr
    // says of it, notice the player's words.
    Saying stopped(const std::string& line, const std::string& notice);
    // Saving works again, or the progress could be read again: true when the player was told that it
    // had stopped, and is now to hear that it goes on.
    bool resumed();
    bool isStopped() const { return m_stopped; }

private:
    bool m_stopped = false;
    std::vector<std::string> m_linesSaid;  // since saving last worked
    std::string m_noticeShown;             // while stopped
};

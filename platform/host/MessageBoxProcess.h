// A message box shown by a process of its own: the program started again with "--message-box". The
// box then never holds up the program's loop, its end or its signals: the program ends the box when it
// ends itself, whether or not the player has answered it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace platform {

class MessageBoxProcess {
public:
    enum class Kind { Error, Information };

    // Starts the box; false when no process could be started. Any thread.
    bool start(Kind kind, const std::string& title, const std::string& text);
    // Waits until the player closes the box, or until stop answers true (asked every 100 ms) and the
    // box is ended.
    void waitUntilClosed(const std::function<bool()>& stop);
    // Ends the box if it is still up, and reaps its process.
    void end();
    bool started() const { return m_pid > 0; }

    // The program's entry for a box process: with "--message-box KIND TITLE TEXT" as its arguments,
    // shows the box and answers true once it is closed; false for any other arguments.
    static bool runAsBoxProgram(int argc, char** argv);
    // The program started for a box: the running program itself unless a test says otherwise.
    static void setProgramForTests(const std::string& path);

private:
    pid_t m_pid = -1;
};

}  // namespace platform

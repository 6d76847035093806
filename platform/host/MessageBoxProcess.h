// A message box shown by a process of its own: the program started again with "--message-box". The
// box then never holds up the program's loop, its end or its signals. The windowing library draws its
// box in a process it forks, so a box is a process group: the box process leads it, and when the
// program goes (however it goes: its end, a signal, a crash) the box's lifeline pipe closes and the box
// ends its whole group. The program reaps a box the moment it closes, and its output is not the box's.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class MessageBoxProcess {
public:
    enum class Kind { Error, Information };

    MessageBoxProcess() = default;
    // Ends the box, as end() does.
    ~MessageBoxProcess();
    MessageBoxProcess(const MessageBoxProcess&) = delete;
    MessageBoxProcess& operator=(const MessageBoxProcess&) = delete;

    // Starts the box; false when no process could be started. Once per object. Any thread. With a
    // parent (an X window of the program's, 0 for none) the box is that window's transient, so the
    // window manager keeps it above the window, and carries the program's class and its own process
    // id; without, it stands alone.
    bool start(Kind kind, const std::string& title, const std::string& text, unsigned long parent = 0);
    // Waits until the player closes the box, or until stop answers true (asked every 100 ms) and the
    // box is ended.
    void waitUntilClosed(const std::function<bool()>& stop);
    // Ends the box and every process it drew with if it is still up, and waits until it is reaped.
    void end();
    // True once the box's process has ended and been reaped.
    bool closed();

    // The program's entry for a box process: with "--message-box KIND TITLE TEXT [PARENT [TURN]]" as its
    // arguments, shows the box and answers true once it is closed; false for any other arguments.
    static bool runAsBoxProgram(int argc, char** argv);
    // The program started for a box: the running program itself unless a test says otherwise.
    static void setProgramForTests(const std::string& path);
    // The text broken into lines (at spaces, where it can) no wider than width pixels, as measure
    // gives the width of a line. A word wider than the whole width stands on a line of its own.
    static std::string wrapText(const std::string& text, int width,
                                const std::function<int(const std::string&)>& measure);

private:
    void reap();

    bool m_started = false;
    pid_t m_pid = -1;
    // The write end of the box's lifeline; the box ends its group when it closes.
    int m_lifeline = -1;
    std::thread m_reaper;
    std::mutex m_lock;  // guards m_reaped, and keeps m_pid from being signalled once it is reaped
    std::condition_variable m_reapedSignal;
    bool m_reaped = false;
};

}  // namespace platform

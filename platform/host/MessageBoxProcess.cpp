#include "platform/host/MessageBoxProcess.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::mutex programLock;  // guards program
std::string program = "/proc/self/exe";

constexpr const char* kBoxFlag = "--message-box";

}  // namespace

bool MessageBoxProcess::start(Kind kind, const std::string& title, const std::string& text) {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(programLock);
        path = program;
    }
    std::string flag = kBoxFlag;
    std::string kindName = kind == Kind::Error ? "error" : "information";
    std::string titleCopy = title;
    std::string textCopy = text;
    char* argv[] = {path.data(), flag.data(), kindName.data(), titleCopy.data(), textCopy.data(), nullptr};
    // The box starts with the signals as a fresh program has them, whatever this thread blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;
    m_pid = pid;
    return true;
}

void MessageBoxProcess::waitUntilClosed(const std::function<bool()>& stop) {
    while (m_pid > 0) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            m_pid = -1;
            return;
        }
        if (stop && stop()) {
            end();
            return;
        }
        if (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void MessageBoxProcess::end() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

bool MessageBoxProcess::runAsBoxProgram(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], kBoxFlag) != 0) return false;
    const Uint32 flags =
        std::strcmp(argv[2], "error") == 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Without a display there is no box; the program's stderr has said it already.
    SDL_ShowSimpleMessageBox(flags, argv[3], argv[4], nullptr);
    return true;
}

void MessageBoxProcess::setProgramForTests(const std::string& path) {
    std::lock_guard<std::mutex> guard(programLock);
    program = path;
}

}  // namespace platform

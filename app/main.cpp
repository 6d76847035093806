// quill: the program a person runs. It sets up the file layer and the device, picks a host (a window,
// or none with --headless) and hands the loop to the shell's delegate; a script, when given, drives
// the headless host from a thread of its own.
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "app/DataFolderNotice.h"
#include "app/ProgramOptions.h"
#include "app/QuizScriptSteps.h"
#include "app/ScriptRunner.h"
#include "dialogs/DialogHooks.h"
#include "engine/AppMidlet.h"
#include "engine/HookCanvas.h"
#include "forms/FormHooks.h"
#include "forms/List.h"
#include "graphics/Switch2DOver3D.h"
#include "platform/device/DeviceProfile.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/FileSystemPaths.h"
#if _ATTEMPTS_2D_OVER_3D
#include "platform/gl/EglOutput.h"
#endif
#include "platform/host/EndSignalWatcher.h"
#include "platform/host/EndSignals.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/MessageBoxProcess.h"
#include "platform/host/Sdl2Host.h"
#include "platform/location/LocationReplay.h"
#include "platform/messaging/SmsOutbox.h"
#include "screens/ScreenHooks.h"
#include "shell/LCDUILock.h"
#include "shell/ProxyMIDlet.h"
#include "shell/StartUp.h"
#include "shell/StaticProxy.h"
#include "shell/xyzApp.h"

namespace {

// The application's MIDlet.
constexpr ProxyMIDlet::MIDletFactory kMIDletFactory = &AppMidlet::create;

void initialiseApplicationStatics() {
    HookCanvas::HookCanvas_globalStaticCreate();
}

void destroyApplicationStatics() {
    AppMidlet::AppMidlet_globalStaticDestroy();
    HookCanvas::HookCanvas_globalStaticDestroy();
}

platform::DeviceProfile profileFor(const std::string& device, int scale) {
    platform::DeviceProfile profile = platform::defaultDeviceProfile();
    if (device == "iphone") {
        profile.modelName = "iPhone";
        profile.machineName = scale == 2 ? "iPhone3,1" : "iPhone2,1";
    } else if (device == "ipod") {
        profile.modelName = "iPod touch";
        profile.machineName = scale == 2 ? "iPod4,1" : "iPod3,1";
    } else if (device == "ipad") {
        profile.modelName = "iPad";
        profile.machineName = "iPad1,1";
    } else {
        profile.modelName = "Unknown";
        profile.machineName = "unknown";
    }
    return profile;
}

// The end signals wait until the host's watcher can take them, however early they come, from before the
// statics are made: the program then ends through its tear-down, never killed outright. One the program
// was started with ignored stays ignored. A box's process takes them back at once.
[[gnu::constructor(101)]] void holdEndSignals() {
    platform::EndSignals::holdFromStart();
}

// How long a script's step is given to end once the tear-down has left an application thread running.
constexpr std::chrono::seconds kStuckStepWait{2};

// Writes every Nth frame shown into a folder as frame-NNNNNN.png, polling the headless host.
class FrameDumper {
public:
    FrameDumper(platform::HeadlessHost& host, const std::string& directory, int every) {
        if (directory.empty()) return;
        m_thread = std::thread([this, &host, directory, every] {
            const auto step = static_cast<uint64_t>(every);
            uint64_t written = 0;
            while (!m_stop.load()) {
                const uint64_t shown = host.frameCount();
                if (shown >= written + step) {
                    written = shown - shown % step;
                    char name[32];
                    std::snprintf(name, sizeof name, "/frame-%06llu.png",
                                  static_cast<unsigned long long>(written));
                    std::string error;
                    if (!host.writeSnapshot(directory + name, error))
                        std::fprintf(stderr, "quill: %s\n", error.c_str());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FrameDumper() {
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The launch failed (exit 3): the line on stderr, and with a window asked for and a display there, a box
// in the player's words, up until the player closes it or an end signal ends the program.
int failLaunch(const ProgramOptions& options, const std::string& line, const std::string& forThePlayer) {
    std::fprintf(stderr, "quill: %s\n", line.c_str());
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (options.headless || ((x == nullptr || *x == 0) && (wayland == nullptr || *wayland == 0)))
        return xyzApp::kExitLaunchFailed;
    const sigset_t set = platform::EndSignals::set();
    platform::MessageBoxProcess box;
    if (box.start(platform::MessageBoxProcess::Kind::Error, "Quill", forThePlayer)) {
        box.waitUntilClosed([&set] {
            const timespec wait{0, 100 * 1000 * 1000};
            return sigtimedwait(&set, nullptr, &wait) > 0;
        });
    }
    return xyzApp::kExitLaunchFailed;
}

int headlessExitStatus(int status, int scriptResult) {
    if (status == xyzApp::kExitLaunchFailed) return status;
    // A script stopped short by the application's failure reports that failure, not its own.
    if (AppMidlet::exitStatusFor(status) == AppMidlet::kExitApplicationFailed)
        return AppMidlet::kExitApplicationFailed;
    // Ended by a signal, the program reports its tear-down, as it does without a script.
    if (scriptResult == ScriptRunner::kPassed || scriptResult == ScriptRunner::kTerminated) return status;
    return scriptResult;
}

int runHeadless(const platform::HostScreen& screen, const ScriptRunner* script,
                std::chrono::milliseconds timeout, const ProgramOptions& options) {
    platform::HeadlessHost host(screen);
    platform::setCurrentHost(&host);
    platform::EndSignalWatcher signals([&host](int) { host.terminate(); });
    FrameDumper dumper(host, options.framesDirectory, options.dumpEvery);
    int scriptResult = ScriptRunner::kPassed;
    std::thread runner;
    std::promise<void> scriptEnded;
    std::future<void> scriptEnd = scriptEnded.get_future();
    if (script != nullptr) {
        runner = std::thread([&] {
            scriptResult = script->run(host, timeout);
            host.terminate();
            scriptEnded.set_value();
        });
    }
    int status;
    {
        xyzApp app(host);
        status = host.run(app);
    }
    // The script's verdict is the program's even when the process must end at once: a failed
    // expectation is status 1 however long the tear-down took. A step still under way then waits on
    // an application thread the tear-down gave up on (a save held in a file call): it never ends, and
    // the program ends without it, as ended by the signal.
    if (runner.joinable() && runtimeThreadsLeftRunning() &&
        scriptEnd.wait_for(kStuckStepWait) != std::future_status::ready) {
        std::fflush(nullptr);
        std::_Exit(headlessExitStatus(status, ScriptRunner::kTerminated));
    }
    if (runner.joinable()) runner.join();
    const int result = headlessExitStatus(status, scriptResult);
    exitNowIfRuntimeThreadsRun(result);
    platform::setCurrentHost(nullptr);
    return result;
}

int runWindowed(const platform::HostScreen& screen, const ProgramOptions& options) {
    platform::Sdl2HostOptions hostOptions;
    hostOptions.screen = screen;
    hostOptions.zoom = options.zoom;
    hostOptions.title = "Quill";
    hostOptions.midpKeys = options.midpKeys;
    hostOptions.urlOpener = options.urlOpener;
    hostOptions.endLimitMs = javax::microedition::lcdui::LCDUILock::kEndLimitMs;
    hostOptions.applicationEnded = [] {
        const TickerPhase phase = tickerPhase();
        return phase == TickerPhase::tearingDown || phase == TickerPhase::finished;
    };
    hostOptions.endAfterDisplayLost = [](int status) {
        // An application that failed says so, as after a close of the window.
        if (status == platform::Sdl2Host::kExitDisplayLost && AppMidlet::exitStatusFor(0) != 0)
            status = AppMidlet::kExitApplicationFailed;
        std::fflush(nullptr);
        std::_Exit(status);
    };
    std::string error;
    std::unique_ptr<platform::Sdl2Host> host = platform::Sdl2Host::open(hostOptions, error);
    if (!host) {
        std::fprintf(stderr, "quill: %s\n", error.c_str());
        return xyzApp::kExitLaunchFailed;
    }
    // A signal that came while the window opened is taken now, and ends the program at the loop's first
    // turn. The signals stay held to the end: one that comes once the watcher has gone asks for an end
    // already under way.
    platform::EndSignalWatcher signals([&host](int) { host->terminate(); });
    platform::setCurrentHost(host.get());
    int status;
    {
        xyzApp app(*host);
        status = host->run(app);
    }
    exitNowIfRuntimeThreadsRun(status);
    platform::setCurrentHost(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (platform::MessageBoxProcess::runAsBoxProgram(argc, argv)) return 0;
    // A write to a display or pipe that has gone fails and is dealt with where it is made; it does not
    // end the program, with no word said.
    signal(SIGPIPE, SIG_IGN);
    ProgramOptions options;
    std::string error;
    if (!ProgramOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ProgramOptions::kUsageError;
    }
    if (options.help) {
        std::fputs(ProgramOptions::usage().c_str(), stdout);
        std::fputs(("\n" + QuizScriptSteps::usage()).c_str(), stdout);
        return 0;
    }
    if ((!options.scriptPath.empty() || !options.framesDirectory.empty()) && !options.headless) {
        std::fprintf(stderr, "quill: --script and --frames-dir need --headless\n");
        return ProgramOptions::kUsageError;
    }
    if (!options.framesDirectory.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options.framesDirectory, made);
        if (made) {
            std::fprintf(stderr, "quill: cannot make '%s': %s\n", options.framesDirectory.c_str(),
                         made.message().c_str());
            return ProgramOptions::kUsageError;
        }
    }
    if (!options.smsOutboxDirectory.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options.smsOutboxDirectory, made);
        if (made || !std::filesystem::is_directory(options.smsOutboxDirectory, made)) {
            std::fprintf(stderr, "quill: cannot use '%s' as the message outbox: %s\n",
                         options.smsOutboxDirectory.c_str(),
                         made ? made.message().c_str() : "not a directory");
            return ProgramOptions::kUsageError;
        }
        platform::setSmsOutboxDirectory(options.smsOutboxDirectory);
    }
    // The replay reports an unreadable script itself, in one line.
    if (!options.locationScriptPath.empty() && !platform::setLocationScriptFile(options.locationScriptPath))
        return ProgramOptions::kUsageError;
    // OpenAL's own error lines stay off stderr unless the user asks for them; a missing sound device
    // is said in one line of the program's own. Set before any thread reads the environment.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#if _ATTEMPTS_2D_OVER_3D
    // Likewise EGL's: a missing driver is said in one line below, not in the loader's words.
    setenv("EGL_LOG_LEVEL", "fatal", 0);
#endif
    // The application reads its locale from the environment.
    if (!options.locale.empty()) setenv("LC_ALL", (options.locale + ".UTF-8").c_str(), 1);
    ScriptRunner script;
    script.addApplicationSteps(QuizScriptSteps::steps());
    if (!options.scriptPath.empty()) {
        std::ifstream file(options.scriptPath);
        if (!file) {
            std::fprintf(stderr, "quill: cannot read the script '%s'\n", options.scriptPath.c_str());
            return ProgramOptions::kUsageError;
        }
        std::stringstream text;
        text << file.rdbuf();
        if (!script.parse(text.str(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return ScriptRunner::kFailed;
        }
    }
    platform::FileSystemPathFailure pathFailure;
    if (!platform::setUpFileSystemPaths(
            options.bundleDirectory.empty() ? nullptr : options.bundleDirectory.c_str(),
            options.dataDirectory.empty() ? nullptr : options.dataDirectory.c_str(), pathFailure)) {
        // The folder's path and the system's reason are for stderr; the player is told what to do.
        if (pathFailure.directory == platform::FileSystemPathFailure::Directory::Bundle)
            return failLaunch(options, pathFailure.reason,
                              "Quill cannot start: its files are missing.\n\nInstall Quill again, or, if you "
                              "built it yourself, start the quill program the build made: its files are "
                              "beside it.");
        return failLaunch(
            options, pathFailure.reason,
            DataFolderNotice::text(
                pathFailure.standing ? DataFolderNotice::Step::Use : DataFolderNotice::Step::Make,
                DataFolderNotice::causeOf(pathFailure.error), pathFailure.inTheWay));
    }
    // Held for the whole run: a second copy on the same saved files would find its record stores
    // locked and show an empty profile, so it is refused here with the reason instead.
    platform::DirectoryLock dataLock;
    const char* dataDirectory = *_savePathIs != 0 ? _savePathIs : "/";
    if (!dataLock.acquire(dataDirectory)) {
        const int lockError = errno;
        if (lockError == EWOULDBLOCK)
            return failLaunch(
                options, std::string("the data directory ") + dataDirectory + " is in use by another quill",
                "Quill is already running: your progress is open in another Quill window.\n\nUse that "
                "window, or close it and start Quill again.");
        return failLaunch(
            options,
            std::string("cannot lock the data directory ") + dataDirectory + ": " + std::strerror(lockError),
            DataFolderNotice::text(DataFolderNotice::Step::Use, DataFolderNotice::causeOf(lockError)));
    }
    platform::DeviceProfile profile = profileFor(options.device, options.scale);
    profile.screenModeWidth = options.widthPoints * options.scale;
    platform::setDeviceProfile(profile);
    ProxyMIDlet::setMIDletFactory(kMIDletFactory);
    javax::microedition::lcdui::LCDUIHighLevelHooks screenHooks;
    javax::microedition::lcdui::fillScreenHooks(screenHooks);
    javax::microedition::lcdui::fillFormHooks(screenHooks);
    javax::microedition::lcdui::List::fillListHooks(screenHooks);
    javax::microedition::lcdui::fillDialogHooks(screenHooks);
    javax::microedition::lcdui::setLCDUIHighLevelHooks(screenHooks);
    StaticProxy::setHooks({&initialiseApplicationStatics, &destroyApplicationStatics});

    platform::HostScreen screen;
    screen.widthPoints = options.widthPoints;
    screen.heightPoints = options.heightPoints;
    screen.scale = options.scale;
    screen.modelName = profile.modelName;
    screen.machineName = profile.machineName;
    const std::chrono::milliseconds timeout(options.timeoutMilliseconds);
#if _ATTEMPTS_2D_OVER_3D
    // Every frame goes through GL: without a context the program would show nothing at all, so it does
    // not start, as without a display. The context made here is the one the first frame takes.
    platform::EglOutput::setOutputSize(options.widthPoints * options.scale,
                                       options.heightPoints * options.scale);
    if (std::string reason; !platform::EglOutput::probe(reason)) {
        return failLaunch(
            options, "no OpenGL ES 1.1 driver: " + reason,
            "Quill cannot start: this computer has no OpenGL ES driver for its pictures.\n\nInstall "
            "the system's Mesa drivers, or use the Quill built without OpenGL.");
    }
#endif
    int status = options.headless
                     ? runHeadless(screen, options.scriptPath.empty() ? nullptr : &script, timeout, options)
                     : runWindowed(screen, options);
    return AppMidlet::exitStatusFor(status);
}

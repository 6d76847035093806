/*
 * Runs the host without a screen. One thread calls run(), which loops: it waits for a wake, runs
 * the tasks other threads posted, and takes the newest frame from the mailbox. It keeps that
 * frame's pixels, hash and counters under m_stateLock. Drivers on other threads send touches,
 * keys, size changes and the end through deliver(), which posts to the loop and waits for it. They
 * block in the wait methods on m_stateChanged, which each change of frame or state notifies. What
 * the application asks of its host (URLs, notices, vibrations, the launch image) is only recorded,
 * for reading back later. run() works once; once it has ended, deliveries are refused and every
 * waiter is released.
 */
#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "platform/codecs/PngEncoder.h"
#include "platform/host/FrameHash.h"
#include "platform/host/LaunchImage.h"
#include "platform/host/UrlOpener.h"

namespace platform {

// Each task posted to m_tasks wakes the loop. A scale below 1 becomes 1, so sizes in points and
// the divisions by scale never use zero.
HeadlessHost::HeadlessHost(const HostScreen& screen) : m_tasks([this] { wake(); }), m_screen(screen) {
    if (m_screen.scale < 1) m_screen.scale = 1;
}

HeadlessHost::~HeadlessHost() {
    // Posters still waiting on a loop that never ran (or has ended) are let go.
    m_tasks.close();
    m_tasks.discardPending();
}

// The flag is set under the lock so that a wake coming between the loop's check and its wait is
// not lost; several wakes before the loop gets to run fold into one pass.
void HeadlessHost::wake() {
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_wakePending = true;
    }
    m_wakeSignal.notify_one();
}

int HeadlessHost::run(HostEvents& events) {
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // A second call, even after the first has ended, returns -1 and leaves the state as it
        // was.
        if (m_started) {
            std::fprintf(stderr, "quill: the headless host runs only once\n");
            return -1;
        }
        m_started = true;
        m_running = true;
    }
    // The thread is set before launched(), so runOnMain and deliver called from inside it run
    // inline instead of posting to a loop that is not yet waiting.
    m_mainThread.store(std::this_thread::get_id());
    m_events = &events;
    m_stateChanged.notify_all();
    // Whichever way the loop is left (an exception from launched() included), waiters learn that it
    // ended and later posts are refused.
    struct Finish {
        HeadlessHost& host;
        ~Finish() {
            // Closing before discarding keeps new posts out after the discard; clearing m_events
            // makes any task still run deliver nothing.
            host.m_tasks.close();
            host.m_tasks.discardPending();
            host.m_events = nullptr;
            host.m_mainThread.store(std::thread::id());
            {
                std::lock_guard<std::mutex> guard(host.m_stateLock);
                host.m_running = false;
                host.m_finished = true;
            }
            host.m_stateChanged.notify_all();
        }
    } finish{*this};
    events.launched();
    // An end asked before the loop ran found no loop to deliver it: it is delivered now, once. One asked
    // from here on is posted to the loop (see deliver).
    if (terminationRequested() && !m_terminating) {
        m_terminating = true;
        events.terminating();
        m_terminationTakenAtStart = true;
    }
    while (true) {
        {
            std::unique_lock<std::mutex> guard(m_wakeLock);
            m_wakeSignal.wait(guard, [this] { return m_wakePending; });
            m_wakePending = false;
        }
        // Every pending task runs before the frame is shown.
        m_tasks.runPending();
        showNewFrame();
        std::lock_guard<std::mutex> guard(m_stateLock);
        // The quit is checked only after the pass, so the tasks and the frame that came with the
        // same wake are handled first.
        if (m_quitRequested) break;
    }
    // Tasks posted before the quit still run; later ones are refused.
    m_tasks.close();
    m_tasks.runPending();
    showNewFrame();
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Finish's destructor runs after this status has been read, so waiters see the host finished
    // only once the loop has truly left.
    return m_quitStatus;
}

void HeadlessHost::quit(int status) {
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Only the first quit's status counts; later calls return without waking.
        if (m_quitRequested) return;
        m_quitRequested = true;
        m_quitStatus = status;
    }
    wake();
}

void HeadlessHost::runOnMain(std::function<void()> fn, bool wait) {
    // A waiting call from the loop's own thread runs at once, because posting it and then waiting
    // would block the only thread that runs tasks.
    if (wait && isMainThread()) {
        fn();
        return;
    }
    m_tasks.post(std::move(fn), wait);
}

bool HeadlessHost::isMainThread() const {
    return m_mainThread.load() == std::this_thread::get_id();
}

HostScreen HeadlessHost::screen() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_screen;
}

void HeadlessHost::presentFrame(const std::uint32_t* pixels, int width, int height, int stride) {
    if (m_mailbox.publish(pixels, width, height, stride)) wake();
}

void HeadlessHost::frameUnchanged() {
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // A frame still in the mailbox is not on show yet: the report is about that one.
        if (m_latest.sequence == 0 || m_latest.sequence != m_mailbox.publishedFrames()) return;
        // Each report counts as a presentation and lengthens the run of same frames, which stops
        // at INT_MAX instead of overflowing.
        if (m_sameFrames < std::numeric_limits<int>::max()) ++m_sameFrames;
        ++m_presentations;
    }
    m_stateChanged.notify_all();
}

void HeadlessHost::showNewFrame() {
    if (!m_mailbox.takeLatest()) return;
    const MailboxFrame frame = m_mailbox.front();
    // The product is taken in size_t so that width times height cannot overflow int.
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    // A settled screen hands over the same words frame after frame: one comparison then stands in for
    // the copy and the hash (equal words hash equal). m_latest is written only on this thread, so it
    // is read here without the lock.
    const bool repeat = m_latest.sequence != 0 && m_latest.width == frame.width &&
                        m_latest.height == frame.height &&
                        std::memcmp(m_latest.pixels.data(), frame.pixels, count * sizeof(uint32_t)) == 0;
    // The stride passed is frame.width, so the mailbox's pixels are read as rows packed without
    // padding.
    const uint64_t hash =
        repeat ? m_latest.hash : hashFrameRgb(frame.pixels, frame.width, frame.height, frame.width);
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // m_sameFrames counts shown frames in a row with an equal hash and size, and a different
        // frame restarts it at 1. Three identical frames after a change give 3.
        const bool same = m_latest.sequence != 0 && m_latest.hash == hash && m_latest.width == frame.width &&
                          m_latest.height == frame.height;
        m_sameFrames = same ? m_sameFrames + 1 : 1;
        ++m_presentations;
        if (!repeat) {
            // The mailbox's storage becomes the latest frame; the old one carries later frames.
            m_mailbox.exchangeFrontPixels(m_latest.pixels);
            // The vector is trimmed or grown to exactly width times height words, whatever the
            // swapped-in buffer held before.
            m_latest.pixels.resize(count);
        }
        m_latest.width = frame.width;
        m_latest.height = frame.height;
        m_latest.sequence = frame.sequence;
        m_latest.hash = hash;
    }
    m_stateChanged.notify_all();
}

bool HeadlessHost::showLaunchImage(const std::string& path) {
    // The image is only checked for being readable; its path is recorded even when it cannot be
    // loaded.
    const bool readable = loadLaunchImage(path).has_value();
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_launchImagePath = path;
    return readable;
}

void HeadlessHost::vibrate(int milliseconds) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_vibrations.push_back(milliseconds);
}

bool HeadlessHost::openUrl(const std::string& url) {
    // A URL that isOpenableUrl refuses is neither recorded nor reported as opened.
    if (!UrlOpener::isOpenableUrl(url)) return false;
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_openedUrls.push_back(url);
    return true;
}

void HeadlessHost::showFailure(const std::string& message) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_failuresShown.push_back(message);
}

void HeadlessHost::showNotice(const std::string& message) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_noticesShown.push_back(message);
}

void HeadlessHost::replaceNotice(const std::string& topic, const std::string& message) {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // A replacement is also appended to the full list, while its topic keeps only the newest
    // message.
    m_noticesShown.push_back(message);
    m_noticeTopics[topic] = message;
}

bool HeadlessHost::waitUntilRunning(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(m_stateLock);
    // A host that has finished also ends the wait, and then the result is false.
    m_stateChanged.wait_for(guard, limit, [this] { return m_running || m_finished; });
    return m_running;
}

bool HeadlessHost::waitForFrames(uint64_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(m_stateLock);
    // Each of these waits also ends when the loop finishes, so a driver is not held for the whole
    // limit; the result is only whether the count was reached.
    m_stateChanged.wait_for(guard, limit, [&] { return m_latest.sequence >= count || m_finished; });
    return m_latest.sequence >= count;
}

bool HeadlessHost::waitForPresentations(uint64_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(m_stateLock);
    m_stateChanged.wait_for(guard, limit, [&] { return m_presentations >= count || m_finished; });
    return m_presentations >= count;
}

bool HeadlessHost::waitForStableFrames(int count, std::chrono::milliseconds limit) {
    // A count below 1 is taken as 1.
    if (count < 1) count = 1;
    std::unique_lock<std::mutex> guard(m_stateLock);
    m_stateChanged.wait_for(guard, limit, [&] { return m_sameFrames >= count || m_finished; });
    return m_sameFrames >= count;
}

bool HeadlessHost::waitUntilFinished(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(m_stateLock);
    return m_stateChanged.wait_for(guard, limit, [this] { return m_finished; });
}

std::optional<int> HeadlessHost::exitStatus() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // There is no status before run() has finished, including while it is still running.
    if (!m_finished) return std::nullopt;
    return m_quitStatus;
}

bool HeadlessHost::deliver(std::function<void(HostEvents&)> entry) {
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Entries are refused before run() starts and after it ends.
        if (!m_running) return false;
    }
    bool delivered = false;
    // The task captures locals by reference and depends on the post (wait set to true) returning
    // only after it has run; delivered stays false when it did not reach events.
    auto task = [&] {
        // Once terminating() has been delivered, later entries are dropped and report false.
        if (m_events == nullptr || m_terminating) return;
        delivered = true;
        entry(*m_events);
    };
    if (isMainThread()) {
        task();
    } else {
        m_tasks.post(task, true);
    }
    return delivered;
}

bool HeadlessHost::insideOutput(int x, int y) const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Coordinates are in pixels, so 320 points at scale 2 allow x from 0 to 639.
    const int width = m_screen.widthPoints * m_screen.scale;
    const int height = m_screen.heightPoints * m_screen.scale;
    return x >= 0 && y >= 0 && x < width && y < height;
}

bool HeadlessHost::deliverTouch(int x, int y, void (HostEvents::*entry)(int, int)) {
    if (!insideOutput(x, y)) return false;
    // Pixels map down to points by integer division, so x 639 at scale 2 becomes point 319.
    const int scale = screen().scale;
    return deliver([&](HostEvents& events) { (events.*entry)(x / scale, y / scale); });
}

bool HeadlessHost::touchDown(int x, int y) {
    return deliverTouch(x, y, &HostEvents::touchDown);
}

bool HeadlessHost::touchDrag(int x, int y) {
    return deliverTouch(x, y, &HostEvents::touchDragged);
}

bool HeadlessHost::touchUp(int x, int y) {
    return deliverTouch(x, y, &HostEvents::touchUp);
}

bool HeadlessHost::tap(int x, int y) {
    // The up is sent only when the down was delivered.
    return touchDown(x, y) && touchUp(x, y);
}

bool HeadlessHost::keyPress(int keyCode) {
    return deliver([&](HostEvents& events) { events.keyPressed(keyCode); });
}

bool HeadlessHost::keyRelease(int keyCode) {
    return deliver([&](HostEvents& events) { events.keyReleased(keyCode); });
}

bool HeadlessHost::tilt(double x, double y, double z) {
    return deliver([&](HostEvents& events) { events.accelerated(x, y, z); });
}

bool HeadlessHost::pause() {
    return deliver([](HostEvents& events) { events.paused(); });
}

bool HeadlessHost::resume() {
    return deliver([](HostEvents& events) { events.resumed(); });
}

bool HeadlessHost::changeSize(int widthPixels, int heightPixels) {
    const int scale = screen().scale;
    // A size that scale does not divide is refused; at scale 2, a width of 641 pixels is rejected.
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels % scale != 0 || heightPixels % scale != 0)
        return false;
    return deliver([&](HostEvents& events) {
        {
            std::lock_guard<std::mutex> guard(m_stateLock);
            m_screen.widthPoints = widthPixels / scale;
            m_screen.heightPoints = heightPixels / scale;
        }
        events.sizeChanged(widthPixels / scale, heightPixels / scale);
    });
}

bool HeadlessHost::terminate() {
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Only the first request can claim the start's delivery; a later one reports success only
        // when its own post is delivered.
        first = !m_terminationRequested;
        m_terminationRequested = true;
    }
    const bool delivered = deliver([this](HostEvents& events) {
        m_terminating = true;
        events.terminating();
    });
    // Asked as launched() returned, the loop's start took this request before the post came to run.
    return delivered || (first && m_terminationTakenAtStart.load());
}

bool HeadlessHost::terminationRequested() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_terminationRequested;
}

uint64_t HeadlessHost::frameCount() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_latest.sequence;
}

uint64_t HeadlessHost::presentations() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_presentations;
}

uint64_t HeadlessHost::frameHash() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_latest.hash;
}

HeadlessFrame HeadlessHost::latestFrame() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_latest;
}

std::optional<uint32_t> HeadlessHost::pixel(int x, int y) const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_latest.sequence == 0 || x < 0 || y < 0 || x >= m_latest.width || y >= m_latest.height)
        return std::nullopt;
    // Pixels are stored by row, width words to a row with no padding.
    const uint32_t word =
        m_latest
            .pixels[static_cast<size_t>(y) * static_cast<size_t>(m_latest.width) + static_cast<size_t>(x)];
    const auto* bytes = reinterpret_cast<const uint8_t*>(&word);
    // Byte 0 of the word goes to bits 16–23, byte 1 to bits 8–15 and byte 2 to bits 0–7, and byte
    // 3 is dropped. Reading bytes instead of shifting the word gives the same result on either
    // byte order.
    return (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | uint32_t{bytes[2]};
}

std::vector<uint8_t> HeadlessHost::snapshotPNG() const {
    // Encoding works on a copy taken under the lock, so it runs without holding the lock.
    const HeadlessFrame frame = latestFrame();
    if (frame.sequence == 0) return {};
    return encodePNG(frame.pixels.data(), frame.width, frame.height, frame.width);
}

bool HeadlessHost::writeSnapshot(const std::string& path, std::string& error) const {
    const HeadlessFrame frame = latestFrame();
    if (frame.sequence == 0) {
        error = "no frame has been shown yet";
        return false;
    }
    return writePNGFile(path, frame.pixels.data(), frame.width, frame.height, frame.width, error);
}

std::vector<std::string> HeadlessHost::openedUrls() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_openedUrls;
}

std::string HeadlessHost::launchImagePath() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_launchImagePath;
}

std::vector<int> HeadlessHost::vibrations() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_vibrations;
}

std::vector<std::string> HeadlessHost::failuresShown() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_failuresShown;
}

std::vector<std::string> HeadlessHost::noticesShown() const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_noticesShown;
}

std::string HeadlessHost::noticeOn(const std::string& topic) const {
    std::lock_guard<std::mutex> guard(m_stateLock);
    const auto found = m_noticeTopics.find(topic);
    // A topic that was never replaced gives an empty string.
    return found != m_noticeTopics.end() ? found->second : std::string();
}

}  // namespace platform

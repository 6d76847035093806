/*
 * Carries touches from the main thread to the current canvas on the ticker thread through a fixed
 * ring. append fills a slot and only then publishes it by storing m_end with release. drain reads
 * m_end with acquire, hands each slot in order to the canvas, and then publishes the new start
 * with release, so that append may reuse those slots.
 */
#include "shell/TouchRing.h"

#include "shell/Display.h"
#include "shell/LCDUILock.h"

using javax::microedition::lcdui::Display;
using javax::microedition::lcdui::LCDUILock;

TouchRing& TouchRing::shared() {
    static TouchRing ring;
    return ring;
}

bool TouchRing::append(int x, int y, Kind kind) {
    const int32_t end = m_end.load(std::memory_order_relaxed);
    const int32_t next = (end + 1) % kSize;
    // One slot stays free, so a full ring never looks empty.
    if (next == m_start.load(std::memory_order_acquire)) return false;
    m_x[end] = x;
    m_y[end] = y;
    m_kind[end] = kind;
    m_end.store(next, std::memory_order_release);
    return true;
}

void TouchRing::drain() {
    auto canvas = Display::currentCanvas();
    // Nothing is consumed while no canvas is current; the touches wait in the ring for one.
    if (!canvas) return;
    // Touches queued before the destroy stay unread once it has ended the application's calls.
    if (LCDUILock::applicationCallsEnded()) return;
    const int32_t start = m_start.load(std::memory_order_relaxed);
    int32_t end = m_end.load(std::memory_order_acquire);
    if (start == end) return;
    // A wrapped ring is unrolled. For example, start 1020 and end 3 give end 1027, so the loop
    // visits slots 1020 to 1023 and then 0 to 2, and the new start is 1027 % 1024 = 3.
    if (start > end) end += kSize;
    for (int32_t i = start; i < end; ++i) {
        const int32_t slot = i % kSize;
        switch (m_kind[slot]) {
            case dragged:
                canvas->pointerDragged(m_x[slot], m_y[slot]);
                break;
            case released:
                canvas->pointerReleased(m_x[slot], m_y[slot]);
                break;
            case pressed:
                canvas->pointerPressed(m_x[slot], m_y[slot]);
                break;
            case scrolled:
                // Only the y field reaches the canvas for a scroll.
                canvas->pointerScrolled(m_y[slot]);
                break;
            default:
                break;
        }
    }
    m_start.store(end % kSize, std::memory_order_release);
}

int TouchRing::unread() const {
    const int32_t start = m_start.load();
    const int32_t end = m_end.load();
    // Adding kSize keeps the difference positive: start 1000 and end 5 give 29 unread.
    return (end - start + kSize) % kSize;
}

void TouchRing::reset() {
    resetAt(0);
}

void TouchRing::resetAt(int index) {
    m_start.store(index % kSize);
    m_end.store(index % kSize);
}

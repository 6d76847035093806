#include "quiz/SavingWord.h"

#include <algorithm>

SavingWord::Saying SavingWord::stopped(const std::string& line, const std::string& notice) {
    const bool lineNew = std::find(m_linesSaid.begin(), m_linesSaid.end(), line) == m_linesSaid.end();
    if (lineNew) m_linesSaid.push_back(line);
    m_stopped = true;
    // Two causes with the same words for the player are one box; a cause said before, back after
    // another, is shown again: the box up names the cause that holds now (its line is not repeated).
    const bool box = notice != m_noticeShown;
    m_noticeShown = notice;
    return {lineNew, box};
}

bool SavingWord::resumed() {
    m_linesSaid.clear();
    m_noticeShown.clear();
    const bool wasStopped = m_stopped;
    m_stopped = false;
    return wasStopped;
}

#include "quiz/SavingWord.h"

#include <algorithm>

SavingWord::Saying SavingWord::stopped(const std::string& line, const std::string& notice) {
    if (std::find(m_linesSaid.begin(), m_linesSaid.end(), line) != m_linesSaid.end()) return {};
    m_linesSaid.push_back(line);
    m_stopped = true;
    // Two causes with the same words for the player are one box.
    const bool box = notice != m_noticeShown;
    m_noticeShown = notice;
    return {true, box};
}

bool SavingWord::resumed() {
    m_linesSaid.clear();
    m_noticeShown.clear();
    const bool wasStopped = m_stopped;
    m_stopped = false;
    return wasStopped;
}

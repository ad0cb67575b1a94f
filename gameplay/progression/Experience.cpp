#include "gameplay/progression/Experience.h"

#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace GVGameplay {

// ---- Experience ----

int Experience::Threshold(int level) const {
    if (!m_xpData)
        throw std::invalid_argument("Experience on '" + Owner().Name() + "' has no XP table (m_xpData)");
    if (level < 0 || static_cast<size_t>(level) >= m_xpData->levelData.size())
        throw std::out_of_range("Experience: level " + std::to_string(level) + " is not an entry of the " +
                                std::to_string(m_xpData->levelData.size()) + "-level XP table");
    return m_xpData->levelData[static_cast<size_t>(level)].nextLevelXP;
}

void Experience::Init(int level, int currentXP) {
    int target = Threshold(level);
    int last = level > 0 ? Threshold(level - 1) : 0;
    m_level = level;
    m_currentXP = currentXP;
    m_maxLevel = static_cast<int>(m_xpData->levelData.size());
    m_currentXPTarget = target;
    m_lastXPTarget = last;
    // XP at or past the last threshold (a running total, or the last level's own XP) was crossed in an
    // earlier run: the span closes as it did when it was crossed, in either counting mode.
    m_pastLastLevel = level == m_maxLevel - 1 && currentXP >= target;
    if (m_pastLastLevel)
        m_lastXPTarget = target;
    m_initialized = true;
}

void Experience::OnCreate() {
    if (!m_initialized && m_xpData && !m_xpData->levelData.empty())
        Init(0, 0);
}

float Experience::CurrentXPNormalized() const {
    // Past the last threshold the bar is full, however much XP comes after.
    if (m_pastLastLevel)
        return 1.0f;
    // Differences in 64 bits: thresholds and XP may lie anywhere in the 32-bit range.
    long long span = m_accumulativeXP ? static_cast<long long>(m_currentXPTarget) - m_lastXPTarget
                                      : static_cast<long long>(m_currentXPTarget);
    long long into = m_accumulativeXP ? static_cast<long long>(m_currentXP) - m_lastXPTarget
                                      : static_cast<long long>(m_currentXP);
    if (span == 0)
        return 1.0f;
    return static_cast<float>(into) / static_cast<float>(span);
}

bool Experience::GiveXP(int xp) {
    // 1. Nothing changes once the level has reached the entry count.
    if (m_level >= m_maxLevel)
        return false;
    // 2. Any amount is added, negative included.
    long long sum = static_cast<long long>(m_currentXP) + xp;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
        throw std::out_of_range("Experience::GiveXP: " + std::to_string(m_currentXP) + " + " +
                                std::to_string(xp) + " is beyond the 32-bit XP range");
    m_currentXP = static_cast<int>(sum);
    // 3. Below the threshold: no level. Past the last one nothing more is gained, however much XP comes.
    if (m_currentXP < m_currentXPTarget || m_pastLastLevel)
        return false;
    // 4. One level up, capped at the last entry: crossing the last threshold is gained once.
    m_pastLastLevel = m_level + 1 >= m_maxLevel;
    // 5. Per level, the excess is kept. The last level keeps its XP whole instead: XP at or past its
    // threshold is what tells the next start that it was crossed (the store holds only level and XP).
    if (!m_accumulativeXP && !m_pastLastLevel)
        m_currentXP -= m_currentXPTarget; // XP >= target here, so this cannot overflow
    m_level = std::min(m_level + 1, m_maxLevel - 1);
    // 6. The new level's span.
    m_lastXPTarget = m_currentXPTarget;
    m_currentXPTarget = Threshold(m_level);
    return true;
}

// ---- ExperienceManager ----

Experience& ExperienceManager::XP() const {
    if (Experience* xp = m_xp.Get())
        return *xp;
    throw std::logic_error("ExperienceManager on '" + Owner().Name() +
                           "' has no Experience component on its object");
}

void ExperienceManager::Init() {
    m_xp = Owner().GetComponent<Experience>();
    if (!m_xp) {
        Engine::Log::Error("ExperienceManager needs an Experience component on its object", Owner().Name());
        return;
    }
    if (!m_saveBetweenBoots)
        return;
    int level = Engine::Prefs::GetInt(CURRENT_LEVEL, 0);
    int xp = Engine::Prefs::GetInt(CURRENT_XP, 0);
    // A saved level the table no longer has (a shorter table in a later version) keeps the player on
    // the table's last level rather than failing at start-up.
    int entries = m_xp->m_xpData ? static_cast<int>(m_xp->m_xpData->levelData.size()) : 0;
    if (entries > 0 && (level < 0 || level >= entries)) {
        Engine::Log::Warning("ExperienceManager: saved level " + std::to_string(level) +
                             " is outside the XP table; using level " + std::to_string(entries - 1));
        level = level < 0 ? 0 : entries - 1;
    }
    m_xp->Init(level, xp);
}

void ExperienceManager::GiveXP(int xp) {
    Experience& experience = XP();
    if (experience.GiveXP(xp)) {
        SendLevelUpEvent(experience.Level());
        if (m_saveBetweenBoots)
            Engine::Prefs::SetInt(CURRENT_LEVEL, experience.Level());
    }
    SendXPChangedEvent(experience.CurrentXPNormalized());
    if (m_saveBetweenBoots)
        Engine::Prefs::SetInt(CURRENT_XP, experience.CurrentXP());
}

void ExperienceManager::SendXPChangedEvent(float normalizedValue) {
    if (XPChanged.Count() > 0)
        XPChanged.Raise(normalizedValue);
}

void ExperienceManager::SendLevelUpEvent(int newValue) {
    if (LevelUp.Count() > 0)
        LevelUp.Raise(newValue);
}

} // namespace GVGameplay

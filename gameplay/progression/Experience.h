// Experience points and player levels against an editor-made table of thresholds.
//
// Two ways of counting, chosen per Experience:
// - accumulative: XP is a running total and each threshold is a cumulative total; progress within the
//   level is (XP - previous threshold) / (threshold - previous threshold);
// - per level: a level-up subtracts the threshold and keeps the excess (crossing the last one keeps
//   the XP whole); progress is XP / threshold.
// At most one level is gained per GiveXP, however far the XP passes further thresholds.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string_view>
#include <vector>

namespace GVGameplay {

// One row of the table: the XP at which the player leaves that level.
struct LevelData {
    int nextLevelXP = 0;
    static void Describe(Engine::Fields<LevelData>& f) { f.Field("nextLevelXP", &LevelData::nextLevelXP); }
};

// The threshold table, level 0 first; its length is the number of levels.
class ExpData : public Engine::Asset {
public:
    std::vector<LevelData> levelData;
    static void Describe(Engine::Fields<ExpData>& f) { f.Field("levelData", &ExpData::levelData); }
};

class Experience : public Engine::Component {
public:
    std::shared_ptr<ExpData> m_xpData;
    bool m_accumulativeXP = true;

    int Level() const { return m_level; }
    int CurrentXP() const { return m_currentXP; }
    int MaxLevel() const { return m_maxLevel; }
    bool Initialized() const { return m_initialized; }
    // Progress within the current level. Past the last threshold, and where the level's span is 0,
    // the level counts as full: 1.
    float CurrentXPNormalized() const;

    // Sets level and XP against the table. Throws std::invalid_argument without a table and
    // std::out_of_range when the level is not an entry of it.
    void Init(int level, int currentXP);
    // Adds XP (any sign) and gains at most one level; true when the level went up. A sum beyond the
    // 32-bit range throws std::out_of_range and changes nothing. Crossing the last level's threshold
    // counts as one more level-up (true, the level staying the last; per level, the last level's XP is
    // kept whole); after it more XP is still added but nothing is gained again, in this run or the next
    // (Init of the last level with XP at or past its threshold is past it).
    bool GiveXP(int xp);
    // True once the last level's threshold has been crossed.
    bool PastLastLevel() const { return m_pastLastLevel; }

    // A new Experience starts at level 0 with 0 XP, unless it was initialised already or has no table
    // yet (then Init must be called once the table is set).
    void OnCreate() override;

    static void Describe(Engine::Fields<Experience>& f) {
        f.Field("m_xpData", &Experience::m_xpData).Field("m_accumulativeXP", &Experience::m_accumulativeXP);
    }

private:
    int Threshold(int level) const;

    bool m_initialized = false;
    int m_level = 0;
    int m_currentXP = 0;
    int m_currentXPTarget = 0;
    int m_lastXPTarget = 0;
    int m_maxLevel = 0;
    bool m_pastLastLevel = false;
};

// Owns the Experience on its own scene object, saves it in the preference store when asked to, and
// announces every change.
class ExperienceManager : public GVCore::Utils::MonoSingleton<ExperienceManager> {
public:
    static constexpr std::string_view CURRENT_LEVEL = "current_level";
    static constexpr std::string_view CURRENT_XP = "current_xp";

    using FloatDelegate = Engine::Delegate<float>;
    using IntDelegate = Engine::Delegate<int>;
    // Raised after every GiveXP with the progress within the level.
    static inline Engine::Event<float> XPChanged;
    // Raised with the new level when a GiveXP levels up (before XPChanged).
    static inline Engine::Event<int> LevelUp;

    // Load at start and save on every change.
    bool m_saveBetweenBoots = false;

    int Level() const { return XP().Level(); }
    int CurrentXP() const { return XP().CurrentXP(); }
    int MaxLevel() const { return XP().MaxLevel(); }
    float CurrentXPNormalized() const { return XP().CurrentXPNormalized(); }

    void GiveXP(int xp);

    static void SendXPChangedEvent(float normalizedValue);
    static void SendLevelUpEvent(int newValue);

    static void Describe(Engine::Fields<ExperienceManager>& f) {
        f.Field("m_saveBetweenBoots", &ExperienceManager::m_saveBetweenBoots);
    }

protected:
    void Init() override;

private:
    // The Experience; throws std::logic_error naming the object when it has none.
    Experience& XP() const;

    Engine::Ref<Experience> m_xp;
};

} // namespace GVGameplay

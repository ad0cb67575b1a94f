// Level progress: the number of the level the player is on, kept across runs in the preference store
// under one integer key. Every change is written through to the store at once; the store's own policy
// decides when it reaches disk (this class never asks it to save).
//
// The stored level is the furthest level reached. The level being played is a separate value, the same
// unless the player chose to replay an earlier level (PlayLevel): completing a replayed level moves on to
// the level after it, and the stored level only ever grows. It is not stored: a new run plays the
// furthest level reached.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/assets/Fields.h"

#include <string_view>

namespace GVGameplay {

class GameProgressManager : public GVCore::Utils::MonoSingleton<GameProgressManager> {
public:
    static constexpr std::string_view LEVEL_KEY = "CurrentLevel";

    // The 0-based number of the level to play next (the lookup creates the instance if needed).
    // Throws std::logic_error while the application quits and the instance is gone.
    static int Level();
    // The 0-based number of the level being played (Level() unless a replay chose an earlier one).
    static int PlayingLevel();
    // The played level is complete: the level after it is played next, and the stored level becomes
    // that one unless it is further already (stored at once either way). The largest representable
    // level stays where it is.
    void LevelCompleted();
    // Plays `level` next, a level reached already (0..Level()); the stored level does not change. A
    // level outside that range throws std::invalid_argument and changes nothing.
    void PlayLevel(int level);
    // Sets and stores the level, which is then also the level played (tools and debugging); a negative
    // level throws std::invalid_argument and changes nothing.
    void SetLevel(int level);

    static void Describe(Engine::Fields<GameProgressManager>&) {}

protected:
    // Reads the stored level, 0 when there is none. A stored level that no writer makes (negative, or
    // not an integer) is damage: logged, its text kept in a damaged-record file in the data folder, and
    // play starts from level 0 (stored at once).
    void Init() override;

private:
    int m_currentLevel = 0;
    int m_playingLevel = 0;
};

} // namespace GVGameplay

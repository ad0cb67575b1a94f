// How hard each level of the game is, measured the same way for every level: the shipped list and the
// levels built past its end.
//
// For each level the autoplay bot plays it in the real game (a fresh headless game on the assets folder,
// a scratch data folder, seed 1, 60 frames a second), and the measure reads:
//   stages       the level's stages (each one more alignment to find);
//   locked       its locked axes (a locked axis leaves the player one way to turn);
//   turn         the turn it asks for: from the start orientation to stage 1's target, then from each
//                target to the next, in degrees of the angle between the orientations;
//   bot          the bot's time from GameStarted to LevelComplete, in game seconds (turning, snapping
//                and the character's walk: it grows with the walkways' length).
// The difficulty is one number made of them:
//   difficulty = bot + stages + free axes + turn / 100
// (a second of play, a stage, an axis to turn about and 100 degrees of turning count one each).
//
// The series may not fall: from one level to the next over the shipped list the difficulty keeps at
// least (1 - MAX_FALL_SHARE) of the level before, and every level past the list keeps at least that share
// of the last shipped level (no easy level after the list).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace LevelCheck {

// A fifth: the shipped order of the first levels dips by 16% at level 9 (two stages with a locked axis
// after two free ones), which plays as a breather rather than as the game getting easier.
inline constexpr float MAX_FALL_SHARE = 0.20f;
// A level the bot has not finished in this many game seconds counts as unsolved.
inline constexpr double BOT_TIME_LIMIT = 180;

struct DifficultyRow {
    int level = 0; // as the game shows it: 1 is the first
    std::string scene;
    int stages = 0;
    int lockedAxes = 0;
    float turnDegrees = 0;
    float botSeconds = 0;
    std::optional<std::string> problem; // the level could not be measured (the bot did not finish ...)

    float Score() const;
    // " 12  B06   2 stages  0 locked  242 deg  15.7 s  difficulty 22.1"
    std::string Line() const;
};

// The formula of the top of this file.
float DifficultyScore(int stages, int lockedAxes, float turnDegrees, float botSeconds);

// Measures levels `first` to `last` (as the game shows them) of the game on `assetsDir`.
std::vector<DifficultyRow> MeasureDifficulty(const std::filesystem::path& assetsDir, int first, int last);

// What breaks the rule of a series that holds the first `shipped` levels and then levels past the list;
// empty when it holds.
std::vector<std::string> DifficultyProblems(const std::vector<DifficultyRow>& rows, int shipped);

// The table of the game's levels on `assetsDir` written to `out`: every shipped level, then one round
// through the top-difficulty chunks past the list, then what breaks the rule. False when something does.
bool ReportDifficulty(const std::filesystem::path& assetsDir, std::ostream& out);

} // namespace LevelCheck

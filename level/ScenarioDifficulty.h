// The designer's difficulty table: for every level, the difficulty of each of its chunks in load order.
// Made in the editor as a data asset; the scenario generator uses it in its difficulty-override mode.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Fields.h"

#include <vector>

// An index into Chunks::ChunksByDifficulty.
enum class Difficulty : int {
    DIFFICULTY_EASY = 0,
    DIFFICULTY_EASY_MEDIUM = 1,
    DIFFICULTY_MEDIUM = 2,
    DIFFICULTY_MEDIUM_HARD = 3,
    DIFFICULTY_HARD = 4,
};

VANTAGE_ENUM_NAMES(Difficulty, {
                                   {"DIFFICULTY_EASY", Difficulty::DIFFICULTY_EASY},
                                   {"DIFFICULTY_EASY_MEDIUM", Difficulty::DIFFICULTY_EASY_MEDIUM},
                                   {"DIFFICULTY_MEDIUM", Difficulty::DIFFICULTY_MEDIUM},
                                   {"DIFFICULTY_MEDIUM_HARD", Difficulty::DIFFICULTY_MEDIUM_HARD},
                                   {"DIFFICULTY_HARD", Difficulty::DIFFICULTY_HARD},
                               })

struct LevelDifficulty {
    // One entry per chunk of the level, in load order.
    std::vector<Difficulty> m_chunkDifficulties;

    static void Describe(Engine::Fields<LevelDifficulty>& f) {
        f.Field("m_chunkDifficulties", &LevelDifficulty::m_chunkDifficulties);
    }
};

class ScenarioDifficulty : public Engine::Asset {
public:
    // Indexed by level number.
    std::vector<LevelDifficulty> Levels;

    static void Describe(Engine::Fields<ScenarioDifficulty>& f) {
        f.Field("Levels", &ScenarioDifficulty::Levels);
    }
};

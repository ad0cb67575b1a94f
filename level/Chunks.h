// The level catalogue: which chunk scenes a level can be made of, how many chunks a level has, how fast
// the difficulty grows, the seed offset and the placement offsets.
//
// The tables are built once, before their first use, and never change while the game runs; the
// scenario generator reads them directly. Scene names are exact and case-sensitive.
#pragma once

#include "engine/math/Vec3.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

class Chunks {
public:
    Chunks() = delete;

    // Added to the placement position when a level begins.
    static inline const Engine::Vec3 SCENARIO_START_OFFSET{0, 0, 0};
    // Added to a chunk's end position to get the gap before the next chunk.
    static inline const Engine::Vec3 CHUNK_BETWEEN_OFFSET{0, 0, 0};
    // Added after the gap to get the next chunk's start position.
    static inline const Engine::Vec3 CHUNK_START_OFFSET{0, 0, 0};

    // Added to the level number to seed the random generator.
    static constexpr int RandomSeedFudge = 360;

    // Scenes loaded first in every level, last in every level, and between two chosen chunks; an
    // empty name means none.
    static inline const std::string StarterChunk{};
    static inline const std::string FinalChunk{};
    static inline const std::string InBetweenChunk{};

    // Chunk scenes per difficulty, index 0 (easiest) to 4 (hardest).
    static inline const std::array<std::vector<std::string>, 5> ChunksByDifficulty{{
        {"Template"},
        {"Template"},
        {"Template"},
        {"Template"},
        {"Template"},
    }};

    // Number of chunks of level n; levels past the end use the last entry.
    static inline const std::array<int, 10> ScenarioSizes{3, 3, 3, 3, 3, 4, 4, 4, 4, 4};

    // The target difficulty of level n is n divided by this number, truncated.
    static constexpr int IncreaseDifficultEveryXLevels = 5;

    // Fixed chunk lists of the first levels (index = level number).
    static inline const std::array<std::vector<std::string>, 2> LevelOverride{{
        {"Template", "Template", "Template", "Template", "Template"},
        {"Template"},
    }};

    // One scene per level, in level order (the player sees the index plus one).
    static inline const std::array<std::string, 30> SimpleLevels{
        "J01", "J02", "B05", "M_01", "M_04", "M_02", "J03", "M_03", "M_05", "B02",
        "B04", "B06", "B07", "J04",  "B08",  "M_06", "B10", "B11",  "B09",  "B03",
        "B12", "J05", "B16", "B01",  "J06",  "B17",  "B14", "B15",  "B13",  "B18",
    };

    // The levels the game ships after SimpleLevels, in level order: level 31 (index 30) to level 60.
    static inline const std::array<std::string, 30> FurtherLevels{
        "L31", "L32", "L33", "L34", "L35", "L36", "L37", "L38", "L39", "L40",
        "L41", "L42", "L43", "L44", "L45", "L46", "L47", "L48", "L49", "L50",
        "L51", "L52", "L53", "L54", "L55", "L56", "L57", "L58", "L59", "L60",
    };
    static constexpr int SHIPPED_LEVEL_COUNT = static_cast<int>(SimpleLevels.size() + FurtherLevels.size());

    // The chunks of the top difficulty, as hard as the last shipped level: the levels past the shipped
    // list are drawn from them (see Loader::LOAD_SHIPPED).
    static inline const std::array<std::string, 12> TopDifficultyChunks{
        "T01", "T02", "T03", "T04", "T05", "T06", "T07", "T08", "T09", "T10", "T11", "T12",
    };

    // The scene of shipped level n (0-based; SimpleLevels, then FurtherLevels). Throws std::out_of_range
    // past the list.
    static const std::string& ShippedLevel(int n) {
        if (n >= 0 && n < static_cast<int>(SimpleLevels.size()))
            return SimpleLevels[static_cast<size_t>(n)];
        if (n >= 0 && n < SHIPPED_LEVEL_COUNT)
            return FurtherLevels[static_cast<size_t>(n) - SimpleLevels.size()];
        throw std::out_of_range("Chunks::ShippedLevel: level " + std::to_string(n) +
                                " is not in the shipped list");
    }
};

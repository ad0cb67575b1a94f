// The parameters of the shipped levels, in level order, then the template chunk. Difficulty grows along
// the list: the first two levels teach one axis each, then both axes are free, stages are added (up to
// three), walkways grow, pushes go deeper, gaps appear and the alignment window narrows.
#include "tools/levelgen/LevelGen.h"

namespace LevelGen {

namespace {

struct Row {
    const char* name;
    std::vector<float> yaws;
    std::vector<int> cubes;
    Engine::Vec3 start;
    char lock; // 'x', 'y' or '-'
    float tolerance;
    float minSpeed;
    int maxPush;
    int hops;
    std::uint32_t seed = 0; // 0: the level's place in the list decides
};

LevelSpec FromRow(const Row& r, std::uint32_t seed, bool tutorial) {
    LevelSpec s;
    s.name = r.name;
    s.seed = seed;
    s.targetYaws = r.yaws;
    s.cubesPerStage = r.cubes;
    s.start = r.start;
    s.tolerance = r.tolerance;
    s.minSpeed = r.minSpeed;
    s.maxPush = r.maxPush;
    s.hops = r.hops;
    s.tutorial = tutorial;
    if (r.lock == 'x') {
        // Left-right only: pitch pinned to 0, yaw free all the way round.
        s.lockX = true;
        s.negativeXClamp = 0;
        s.xClamp = 0;
        s.yClamp = 180;
    } else if (r.lock == 'y') {
        // Up-down only: yaw pinned to 0.
        s.lockY = true;
        s.negativeXClamp = -45;
        s.xClamp = 70;
        s.yClamp = 0;
    } else {
        s.negativeXClamp = -40;
        s.xClamp = 60;
        s.yClamp = 150;
    }
    return s;
}

} // namespace

std::vector<LevelSpec> ShippedLevels() {
    // name, target yaws, cubes per stage, start, lock, tolerance, snap speed, push depth, gaps
    const std::vector<Row> rows{
        {"J01", {0}, {6}, {0, -90, 0}, 'x', 6.0f, 0.6f, 2, 0},
        {"J02", {0}, {6}, {50, 0, 0}, 'y', 6.0f, 0.6f, 2, 0},
        {"B05", {0}, {7}, {0, 90, 0}, 'x', 5.5f, 0.6f, 2, 0},
        {"M_01", {0}, {8}, {-40, 0, 0}, 'y', 5.5f, 0.6f, 2, 0},
        {"M_04", {0}, {8}, {35, -60, 0}, '-', 5.0f, 0.6f, 2, 0},
        {"M_02", {0, 90}, {6, 6}, {0, -80, 0}, 'x', 5.0f, 0.55f, 2, 0},
        {"J03", {0}, {10}, {40, 75, 0}, '-', 4.5f, 0.55f, 3, 0},
        // Its own seed: the list's seed made a cluster too small beside its own turn to fill a phone.
        {"M_03", {-90, 0}, {7, 7}, {-30, 0, 0}, '-', 4.5f, 0.55f, 3, 0, 2},
        {"M_05", {90, 0}, {8, 7}, {0, -20, 0}, 'x', 4.5f, 0.55f, 3, 1},
        {"B02", {0, -90}, {8, 8}, {35, 70, 0}, '-', 4.0f, 0.55f, 3, 0},
        {"B04", {90, 0}, {9, 8}, {-30, -45, 0}, '-', 4.0f, 0.5f, 3, 1},
        {"B06", {-90, 0}, {9, 9}, {40, 60, 0}, '-', 4.0f, 0.5f, 3, 0},
        {"B07", {0, 90}, {10, 9}, {-35, -70, 0}, '-', 3.5f, 0.5f, 3, 1},
        {"J04", {-90, 0, 90}, {6, 6, 6}, {0, 20, 0}, 'x', 3.5f, 0.5f, 3, 0},
        {"B08", {90, 0}, {10, 10}, {30, -20, 0}, '-', 3.5f, 0.5f, 3, 1},
        {"M_06", {0, 90, 0}, {7, 7, 7}, {-30, -60, 0}, '-', 3.5f, 0.5f, 3, 0},
        {"B10", {-90, 0}, {11, 10}, {40, 60, 0}, '-', 3.0f, 0.5f, 3, 1},
        {"B11", {0, -90, 0}, {8, 7, 8}, {35, 80, 0}, '-', 3.0f, 0.5f, 3, 0},
        {"B09", {90, 0, -90}, {8, 8, 8}, {-30, -20, 0}, '-', 3.0f, 0.5f, 3, 1},
        {"B03", {-90, 0, 90}, {9, 8, 8}, {40, 20, 0}, '-', 3.0f, 0.5f, 3, 0},
        {"B12", {0, 90, 0}, {9, 8, 9}, {-35, -75, 0}, '-', 3.0f, 0.45f, 3, 1},
        {"J05", {90, 0, -90}, {9, 9, 9}, {35, -30, 0}, '-', 2.5f, 0.45f, 3, 0},
        {"B16", {0, -90, 90}, {9, 9, 9}, {-30, 70, 0}, '-', 2.5f, 0.45f, 3, 1},
        {"B01", {-90, 90, 0}, {10, 9, 9}, {40, 30, 0}, '-', 2.5f, 0.45f, 3, 0},
        {"J06", {90, -90, 0}, {10, 10, 9}, {-35, 0, 0}, '-', 2.5f, 0.45f, 3, 1},
        {"B17", {0, 90, -90}, {10, 10, 10}, {35, -80, 0}, '-', 2.5f, 0.4f, 3, 1},
        {"B14", {-90, 0, 90}, {11, 10, 10}, {-30, 40, 0}, '-', 2.0f, 0.4f, 3, 1},
        {"B15", {90, 0, -90}, {11, 11, 10}, {40, -40, 0}, '-', 2.0f, 0.4f, 3, 2},
        {"B13", {0, -90, 90}, {11, 11, 11}, {-35, 80, 0}, '-', 2.0f, 0.4f, 3, 2},
        {"B18", {-90, 90, 0}, {12, 12, 12}, {40, 40, 0}, '-', 2.0f, 0.4f, 3, 2},
        // The template chunk of the difficulty lists: a short left-right level.
        {"Template", {0}, {5}, {0, -90, 0}, 'x', 5.0f, 0.6f, 2, 0},
    };
    std::vector<LevelSpec> specs;
    for (size_t i = 0; i < rows.size(); ++i)
        specs.push_back(FromRow(
            rows[i], rows[i].seed ? rows[i].seed : static_cast<std::uint32_t>(1009 + 7919 * i), i < 2));
    return specs;
}

} // namespace LevelGen

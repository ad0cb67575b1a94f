// The grade of each level played: one to three stars for how directly the player turned the cluster
// (the turn the player made against the shortest turn that solves the level). The best grade of each
// level is kept in the save store (key LEVEL_GRADE with the 0-based level number as its sub-key), so it
// reaches disk with the completed level's save.
//
// A stored value outside 1..3 (a damaged record) reads as no grade. Without the core facade or its save
// store, reads answer no grade and Record keeps nothing; with a store that has no bucket for the grades,
// reads answer no grade and Record logs an error naming the level.
#pragma once

#include "core/savedata/BucketBase.h"

#include <string>

namespace GVGameplay {

class BucketGrades : public GVCore::SaveData::BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GRADES";
    static constexpr const char* LEVEL_GRADE = "LEVEL_GRADE";
    void AddKeys(GVCore::SaveData::KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

namespace LevelGrades {

constexpr int MAX_GRADE = 3;
// Three stars up to this many times the shortest turn, two up to TWO_STAR_RATIO, else one.
constexpr float THREE_STAR_RATIO = 1.6f;
constexpr float TWO_STAR_RATIO = 3.0f;
// A level solved by (almost) no turn is graded against this much, degrees, so that a small detour there
// is not a bad grade.
constexpr float MIN_SHORTEST_TURN = 20.0f;

// 1..3 for `turnPlayed` degrees against `shortestTurn` degrees. A negative or non-finite turn played is
// a programming error: std::invalid_argument naming it.
int GradeFor(float turnPlayed, float shortestTurn);

// The best grade stored for `level` (0-based), 0 for none.
int Best(int level);
// Keeps `grade` (1..3) for `level` when it is better than the stored one; a grade outside 1..3 or a
// negative level is std::invalid_argument.
void Record(int level, int grade);

// The grade as stars, filled then hollow ("★★☆" for 2), `gap` between them; empty for 0.
std::string Stars(int grade, const std::string& gap = "");

} // namespace LevelGrades

} // namespace GVGameplay

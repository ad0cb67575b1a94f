/*
 * Turns the effort spent on a level into a star grade and keeps the best one per level. GradeFor
 * is pure arithmetic, while Best and Record go through the save store, which is looked up afresh
 * on each call. Record relies on Best for the comparison, so both share one view of what counts as
 * a valid stored grade.
 */
#include "gameplay/progression/LevelGrades.h"

#include "core/CoreAccess.h"
#include "core/savedata/SaveDataManager.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace GVGameplay {

void BucketGrades::AddKeys(GVCore::SaveData::KeyRegistry& registry) {
    Register(registry, LEVEL_GRADE);
}

namespace LevelGrades {

namespace {

GVCore::SaveData::SaveDataManager* Store() {
    GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core();
    return core ? core->GetSaveDataManager() : nullptr;
}

} // namespace

int GradeFor(float turnPlayed, float shortestTurn) {
    if (!(turnPlayed >= 0) || !std::isfinite(turnPlayed))
        throw std::invalid_argument(
            "LevelGrades: the turn played must be a finite number of degrees >= 0, got " +
            std::to_string(turnPlayed));
    // The floor also prevents division by zero. For example, 50 degrees against a shortest turn of
    // 10 is graded as 50 / 20 = 2.5, two stars.
    const float shortest =
        std::isfinite(shortestTurn) ? std::max(shortestTurn, MIN_SHORTEST_TURN) : MIN_SHORTEST_TURN;
    const float ratio = turnPlayed / shortest;
    return ratio <= THREE_STAR_RATIO ? 3 : ratio <= TWO_STAR_RATIO ? 2 : 1;
}

int Best(int level) {
    GVCore::SaveData::SaveDataManager* store = level >= 0 ? Store() : nullptr;
    if (!store || !store->GetBucketForKey(BucketGrades::LEVEL_GRADE))
        return 0;
    const int stored = store->GetIntRepairing(BucketGrades::LEVEL_GRADE, std::to_string(level), 0);
    // Because a damaged value reads as 0, the next Record of any valid grade replaces it.
    return stored >= 1 && stored <= MAX_GRADE ? stored : 0;
}

void Record(int level, int grade) {
    // Checked before the store lookup, so bad arguments throw even when there is no store.
    if (level < 0 || grade < 1 || grade > MAX_GRADE)
        throw std::invalid_argument("LevelGrades: cannot record grade " + std::to_string(grade) +
                                    " for level " + std::to_string(level));
    GVCore::SaveData::SaveDataManager* store = Store();
    if (!store)
        return; // no save store (a bare world): nothing is kept, as with every facade call
    if (!store->GetBucketForKey(BucketGrades::LEVEL_GRADE)) {
        Engine::Log::Error(std::string("grades: the grade of level ") + std::to_string(level + 1) +
                           " cannot be kept: the save store has no bucket for it");
        return;
    }
    if (grade > Best(level))
        store->SetInt(BucketGrades::LEVEL_GRADE, std::to_string(level), grade);
}

std::string Stars(int grade, const std::string& gap) {
    std::string out;
    if (grade <= 0)
        return out;
    // Grade 2 with a gap of one space gives "★ ★ ☆"; a grade above MAX_GRADE shows all stars
    // filled.
    for (int i = 0; i < MAX_GRADE; ++i) {
        if (i > 0)
            out += gap;
        out += i < grade ? "\u2605" : "\u2606";
    }
    return out;
}

} // namespace LevelGrades

} // namespace GVGameplay

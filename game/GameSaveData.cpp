/*
 * Appends newly made buckets to the caller's list, which then owns them. Existing entries stay, so
 * a second call on the same list would add each bucket again.
 */
#include "game/GameSaveData.h"

#include "core/savedata/Buckets.h"
#include "gameplay/progression/LevelGrades.h"
#include "gameplay/settings/PlayerSettings.h"

void GameSaveData::CreateProjectBuckets(std::vector<std::unique_ptr<GVCore::SaveData::BucketBase>>& buckets) {
    buckets.push_back(std::make_unique<GVGameplay::BucketSettings>());
    buckets.push_back(std::make_unique<GVCore::SaveData::BucketPalette>());
    buckets.push_back(std::make_unique<GVGameplay::BucketGrades>());
}

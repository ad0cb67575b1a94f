// The game's buckets in the save store (the boot scene's bootstrap hands this to the store): the
// settings bucket, the catalogue's palette bucket, which holds the colour-blind switch, and the levels'
// grades.
#pragma once

#include "core/interface/SaveDataInterface.h"
#include "engine/assets/Fields.h"

class GameSaveData : public GVCore::Interface::SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<GVCore::SaveData::BucketBase>>& buckets) override;

    static void Describe(Engine::Fields<GameSaveData>&) {}
};

// The project's hook into the save store: a boot-scene component that adds the project's buckets.
// Abstract; a project derives from it and the bootstrap hands it to the store.
#pragma once

#include "core/savedata/SaveDataManager.h"
#include "engine/scene/Component.h"

namespace GVCore::Interface {

class SaveDataInterface : public Engine::Component, public SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<SaveData::BucketBase>>& buckets) override = 0;
};

} // namespace GVCore::Interface

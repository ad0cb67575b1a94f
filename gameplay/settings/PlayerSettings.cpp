/*
 * Reads and writes the player's switches through the save store and derives the text scale and
 * ease length from them. The getters and setters share Read and Write, which fetch the store on
 * each call and check that the key has a bucket. BucketSettings registers two of the keys, while
 * the palette switch uses a key defined by another bucket.
 */
#include "gameplay/settings/PlayerSettings.h"

#include "core/CoreAccess.h"
#include "core/savedata/Buckets.h"
#include "core/savedata/SaveDataManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace GVGameplay {

void BucketSettings::AddKeys(GVCore::SaveData::KeyRegistry& registry) {
    Register(registry, REDUCE_MOTION);
    Register(registry, LARGE_TEXT);
}

namespace PlayerSettings {

namespace {

// Gives null without a core facade, so callers must test the result.
GVCore::SaveData::SaveDataManager* Store() {
    GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core();
    return core ? core->GetSaveDataManager() : nullptr;
}

bool Read(const char* key, bool fallback) {
    // Only Write stores these, so a value of another kind is damage that the store drops.
    GVCore::SaveData::SaveDataManager* store = Store();
    // The bucket is checked first, so an unregistered key gives the fallback without a read.
    return store && store->GetBucketForKey(key) ? store->GetBoolRepairing(key, {}, fallback) : fallback;
}

void Write(const char* key, bool value) {
    GVCore::SaveData::SaveDataManager* store = Store();
    // The setters return nothing, so a caller learns of a rejected write only from the log.
    if (!store || !store->GetBucketForKey(key)) {
        Engine::Log::Error(std::string("settings: \"") + key +
                           "\" cannot be kept: the save store has no bucket for it");
        return;
    }
    store->SetBool(key, {}, value);
}

} // namespace

bool ReduceMotion() {
    return Read(BucketSettings::REDUCE_MOTION, Engine::Application::PrefersReducedMotion());
}

void SetReduceMotion(bool on) {
    Write(BucketSettings::REDUCE_MOTION, on);
}

bool LargeText() {
    return Read(BucketSettings::LARGE_TEXT, false);
}

void SetLargeText(bool on) {
    Write(BucketSettings::LARGE_TEXT, on);
}

float TextScale() {
    return LargeText() ? LARGE_TEXT_SCALE : 1.0f;
}

bool ColourBlindPalettes() {
    return Read(GVCore::SaveData::BucketPalette::COLOR_BLIND_ON, false);
}

void SetColourBlindPalettes(bool on) {
    Write(GVCore::SaveData::BucketPalette::COLOR_BLIND_ON, on);
}

float EaseSeconds(float seconds) {
    // With reduce motion on, 0.5 seconds becomes 0.15, while 0.1 stays 0.1.
    return ReduceMotion() ? std::min(seconds, REDUCED_EASE_SECONDS) : seconds;
}

} // namespace PlayerSettings

} // namespace GVGameplay

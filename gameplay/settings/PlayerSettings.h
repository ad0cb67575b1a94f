// The player's settings beyond the audio switches (those belong to the audio library: "MUSIC_ENABLED"
// and "SFX_ENABLED" in the bucket "Audio", and the haptics switch "HAPTICS"): reduce motion, large text
// and colour-blind-safe palettes. They are kept in the save store like the audio switches, as booleans
// stored 1 or 0, through the core facade; they reach disk when the store saves (pause, quit, a level
// complete).
//
// A missing value reads as its default: off, except reduce motion, whose default is the platform's
// answer (Engine::Application::PrefersReducedMotion: the browser's reduced-motion preference on the web).
// Without the core facade, or before the game's buckets are registered, reads answer the default and
// writes log an error and keep nothing.
#pragma once

#include "core/savedata/BucketBase.h"

#include <string>

namespace GVGameplay {

// The bucket of the game's own settings; the colour-blind switch lives in the catalogue's palette
// bucket (BucketPalette::COLOR_BLIND_ON).
class BucketSettings : public GVCore::SaveData::BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SETTINGS";
    static constexpr const char* REDUCE_MOTION = "REDUCE_MOTION";
    static constexpr const char* LARGE_TEXT = "LARGE_TEXT";
    void AddKeys(GVCore::SaveData::KeyRegistry& registry) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

namespace PlayerSettings {

// How much larger texts are drawn with the large-text setting (a text that would not fit its box at
// that size is drawn at its normal size).
constexpr float LARGE_TEXT_SCALE = 1.2f;

// No attract spin, short camera eases, no screen shake.
bool ReduceMotion();
void SetReduceMotion(bool on);
// Texts drawn LARGE_TEXT_SCALE times larger.
bool LargeText();
void SetLargeText(bool on);
float TextScale();
// Stage colours from the colour-blind-safe palettes.
bool ColourBlindPalettes();
void SetColourBlindPalettes(bool on);

// How long a camera ease of `seconds` takes: at most REDUCED_EASE_SECONDS with reduce motion on.
constexpr float REDUCED_EASE_SECONDS = 0.15f;
float EaseSeconds(float seconds);

} // namespace PlayerSettings

} // namespace GVGameplay

// What the page offers the game beyond WebGL (app/web/site/vantage.js holds the JavaScript half): the
// persistent data folder, sound, vibration, the page's own facts.
#pragma once

#include "app/render/TextRaster.h"

#include <memory>

#include <span>
#include <string>
#include <vector>

namespace Vantage::Web {

// The page's arguments (?autoplay&levels=3&fps=30 ...) as a command line ("--autoplay --levels 3 ...").
std::vector<std::string> PageArguments();
// The browser's languages, most preferred first ("pt-BR", "en").
std::vector<std::string> PreferredLanguages();
// Tells the page the game's language: its own words follow it, now and on the next visit.
void ReportLanguage(const std::string& code);
// Copies the data folder to the browser's storage; a copy asked for while one runs follows it.
void SyncDataFolder();
// Queues interleaved stereo frames at 44,100 Hz for the page's sound (silent until the first touch).
void QueueSound(std::span<const float> frames);
// Vibrates for `milliseconds` where the browser can; the answer of CanVibrate says whether it can.
bool CanVibrate();
void Vibrate(int milliseconds);
// The page's size in CSS pixels and the device pixel ratio; the safe-area insets in CSS pixels.
struct PageMetrics {
    double cssWidth = 0, cssHeight = 0, pixelRatio = 1;
    double insetTop = 0, insetRight = 0, insetBottom = 0, insetLeft = 0;
};
PageMetrics Metrics();
// The renderer's text, drawn by the browser on a 2-D canvas.
std::unique_ptr<Render::TextRasterizer> MakeTextRasterizer();
// The browser's reduced-motion preference.
bool PrefersReducedMotion();
// Fullscreen where the browser allows it.
bool CanFullscreen();
bool IsFullscreen();
void SetFullscreen(bool on);
// The screen wake lock, where the browser offers one.
void KeepAwake(bool on);
// Tells the page that the game has drawn its first frame (the loading text goes away) or stopped.
void ReportState(const char* state, int code);

} // namespace Vantage::Web

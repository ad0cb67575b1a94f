#include "app/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdlib>

// The JavaScript half lives in site/vantage.js (window.VantagePage); these are the calls into it.
EM_JS(char*, vantage_page_arguments, (), {
    const text = VantagePage.argumentsText();
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
EM_JS(void, vantage_sync_data, (), { VantagePage.syncData(FS); });
EM_JS(void, vantage_queue_sound, (const float* frames, int count),
      { VantagePage.queueSound(HEAPF32.subarray(frames >> 2, (frames >> 2) + count)); });
EM_JS(int, vantage_can_vibrate, (), { return VantagePage.canVibrate() ? 1 : 0; });
EM_JS(void, vantage_vibrate, (int ms), { VantagePage.vibrate(ms); });
EM_JS(int, vantage_reduced_motion, (), { return VantagePage.reducedMotion() ? 1 : 0; });
EM_JS(int, vantage_can_fullscreen, (), { return VantagePage.canFullscreen() ? 1 : 0; });
EM_JS(int, vantage_is_fullscreen, (), { return VantagePage.isFullscreen() ? 1 : 0; });
EM_JS(void, vantage_set_fullscreen, (int on), { VantagePage.setFullscreen(on !== 0); });
EM_JS(void, vantage_keep_awake, (int on), { VantagePage.keepAwake(on !== 0); });
EM_JS(void, vantage_metrics, (double* out), {
    const m = VantagePage.metrics();
    const v = [ m.width, m.height, m.ratio, m.top, m.right, m.bottom, m.left ];
    for (let i = 0; i < v.length; ++i)
        HEAPF64[(out >> 3) + i] = v[i];
});
EM_JS(void, vantage_report_state, (const char* state, int code),
      { VantagePage.reportState(UTF8ToString(state), code); });

namespace Vantage::Web {

std::vector<std::string> PageArguments() {
    char* text = vantage_page_arguments();
    std::vector<std::string> args;
    std::string current;
    bool any = false;
    // One argument per line (the page splits them; an argument may hold spaces).
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            args.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(*p);
            any = true;
        }
    }
    if (any)
        args.push_back(current);
    std::free(text);
    return args;
}

void SyncDataFolder() {
    vantage_sync_data();
}

void QueueSound(std::span<const float> frames) {
    vantage_queue_sound(frames.data(), static_cast<int>(frames.size()));
}

bool CanVibrate() {
    return vantage_can_vibrate() != 0;
}

void Vibrate(int milliseconds) {
    vantage_vibrate(milliseconds);
}

bool PrefersReducedMotion() {
    return vantage_reduced_motion() != 0;
}

bool CanFullscreen() {
    return vantage_can_fullscreen() != 0;
}

bool IsFullscreen() {
    return vantage_is_fullscreen() != 0;
}

void SetFullscreen(bool on) {
    vantage_set_fullscreen(on ? 1 : 0);
}

void KeepAwake(bool on) {
    vantage_keep_awake(on ? 1 : 0);
}

PageMetrics Metrics() {
    double v[7] = {};
    vantage_metrics(v);
    return PageMetrics{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

void ReportState(const char* state, int code) {
    vantage_report_state(state, code);
}

} // namespace Vantage::Web

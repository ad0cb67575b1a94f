/*
 * Carries calls between the game and the page's JavaScript, turning C++ types into the numbers and
 * pointers that the stubs accept. Text from the page arrives as allocated UTF-8, which PageLines
 * splits and frees; text to the page goes out as a C string, decoded during the call. Sound
 * samples and page metrics cross through WebAssembly memory by address. No state is kept here
 * between calls.
 */
#include "app/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdlib>

// The JavaScript half lives in site/vantage.js (window.VantagePage); these are the calls into it.
// 0: the page's arguments, 1: the browser's languages; one a line, malloc'ed.
EM_JS(char*, vantage_page_lines, (int which), {
    const text = which == 0 ? VantagePage.argumentsText() : VantagePage.preferredLanguages();
    const size = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
// UTF8ToString builds a JavaScript string before the page receives it, so the pointer need only
// stay valid for this call.
EM_JS(void, vantage_set_language, (const char* code), { VantagePage.setLanguage(UTF8ToString(code)); });
EM_JS(void, vantage_sync_data, (), { VantagePage.syncData(FS); });
// The shift turns a byte address into a float index: address 4096 becomes element 1024. subarray
// gives a view of the heap, not a copy, so its samples hold only while the caller's buffer does.
EM_JS(void, vantage_queue_sound, (const float* frames, int count),
      { VantagePage.queueSound(HEAPF32.subarray(frames >> 2, (frames >> 2) + count)); });
EM_JS(int, vantage_can_vibrate, (), { return VantagePage.canVibrate() ? 1 : 0; });
EM_JS(void, vantage_vibrate, (int ms), { VantagePage.vibrate(ms); });
EM_JS(int, vantage_reduced_motion, (), { return VantagePage.reducedMotion() ? 1 : 0; });
EM_JS(int, vantage_can_fullscreen, (), { return VantagePage.canFullscreen() ? 1 : 0; });
EM_JS(int, vantage_is_fullscreen, (), { return VantagePage.isFullscreen() ? 1 : 0; });
EM_JS(void, vantage_set_fullscreen, (int on), { VantagePage.setFullscreen(on != 0); });
EM_JS(void, vantage_keep_awake, (int on), { VantagePage.keepAwake(on != 0); });
// `out` needs room for seven doubles. Their order must match the fields of PageMetrics, because
// Metrics fills that struct by position.
EM_JS(void, vantage_metrics, (double* out), {
    const m = VantagePage.metrics();
    const v = [ m.width, m.height, m.ratio, m.top, m.right, m.bottom, m.left ];
    for (let i = 0; i < v.length; ++i)
        HEAPF64[(out >> 3) + i] = v[i];
});
EM_JS(void, vantage_report_state, (const char* state, int code),
      { VantagePage.reportState(UTF8ToString(state), code); });

namespace Vantage::Web {

namespace {
// The lines of one of the page's texts (an argument may hold spaces, so the page splits them by line).
std::vector<std::string> PageLines(int which) {
    char* text = vantage_page_lines(which);
    std::vector<std::string> lines;
    std::string current;
    bool any = false;
    // "a\n\nb" gives "a", "" and "b"; a final newline adds no further entry, and empty text gives
    // an empty vector.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            lines.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(*p);
            any = true;
        }
    }
    if (any)
        lines.push_back(current);
    // Pairs with the _malloc in vantage_page_lines; the lines are already copies.
    std::free(text);
    return lines;
}
} // namespace

std::vector<std::string> PageArguments() {
    return PageLines(0);
}

std::vector<std::string> PreferredLanguages() {
    return PageLines(1);
}

void ReportLanguage(const std::string& code) {
    vantage_set_language(code.c_str());
}

void SyncDataFolder() {
    vantage_sync_data();
}

void QueueSound(std::span<const float> frames) {
    // The count is in floats, not stereo pairs: two stereo frames pass 4.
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

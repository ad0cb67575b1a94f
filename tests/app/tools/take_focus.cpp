// Test helper: waits for a top-level window whose title holds the given text, gives it the input focus
// and then takes the focus away from it, as a player switching to another program does.
//
//     take_focus Vantage
//
// Exit status 0 once done, 1 when there is no display or no such window within ten seconds.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

Window FindTitled(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::strstr(name, title) != nullptr;
        XFree(name);
        if (match)
            return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindTitled(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const char* title = argc > 1 ? argv[1] : "Vantage";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "take_focus: no display\n");
        return 1;
    }
    Window window = 0;
    for (int tries = 0; tries < 100 && !window; ++tries) {
        window = FindTitled(display, DefaultRootWindow(display), title);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!window) {
        std::fprintf(stderr, "take_focus: no window titled '%s'\n", title);
        XCloseDisplay(display);
        return 1;
    }
    XSetInputFocus(display, window, RevertToNone, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

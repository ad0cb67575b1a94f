// The game without a mouse: the keys of the input layer on the screens.
//
//   Esc            the in-game screen pauses; the pause screen resumes; a panel over it (settings,
//                  level select, about) goes back.
//   Tab, arrows    on every screen but the in-game one, the focus moves to the next (Tab, Down, Right)
//                  or previous (Shift is not read: Up, Left) button of the top screen, shown as a ring.
//   Enter, Space   presses the focused button, or with none focused the top screen's first button (the
//                  start screen's tap, the level-complete screen's next).
// On the in-game screen the arrow keys turn the cluster (PlayerRotator reads them as input axes). The
// game flow adds it; it acts in its per-frame update on the keys latched for the frame.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {
class Button;
}
namespace UI {
class Screen;
}

class KeyboardControl : public Engine::Component {
public:
    void OnUpdate() override;

    // The top screen's buttons a key can reach (interactable, shown), in the order of the screen's tree.
    static std::vector<Engine::Button*> Buttons(UI::Screen& screen);

    static void Describe(Engine::Fields<KeyboardControl>&) {}

private:
    void Back(UI::Screen& top);
    void MoveFocus(UI::Screen& top, int step);
    void Press(UI::Screen& top);
};

// Types a message into a text field one character at a time, with a talking sound on every second
// typed step. With rich text on, a one-letter tag ("<b>word</b>") is typed as the "<" and then, in one
// step, the rest of the opening tag, the enclosed text and the closing tag, so no half tag is shown.
// Characters are whole UTF-8 code points: a multi-byte letter is never split.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace GVGameplay {

class TextWriter : public Engine::Component {
public:
    using Callback = std::function<void()>;

    float m_letterPause = 0.015f;         // seconds of game time after each typed step
    std::string m_message;                // the message being typed
    Engine::Ref<Engine::Text> m_textComp; // the target; the text on the same object when not set
    bool m_sound = false;                 // the next typed step plays the talking sound

    // Stops any typing in progress, empties the field and types `text`; the callback (may be none)
    // runs once the last character is shown.
    void SetText(const std::string& text, Callback callback = {});
    // Stops the typing and shows the whole message; the callback is not called.
    void FinishMessage();
    // Empties the field; typing in progress goes on.
    void ClearMessage();
    bool IsTyping() const { return m_typing.IsRunning(); }

    // The message split into characters (code points; a byte that is not valid UTF-8 stands alone).
    static std::vector<std::string> SplitCharacters(const std::string& text);

    void OnCreate() override;

    static void Describe(Engine::Fields<TextWriter>& f);

private:
    Engine::Routine Type(std::string message, Callback callback);
    Engine::Text& Target();

    Engine::RoutineHandle m_typing;
};

} // namespace GVGameplay

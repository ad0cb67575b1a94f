#include "ui/widgets/TextWriter.h"

#include "engine/scene/GameObject.h"
#include "ui/widgets/WidgetSound.h"

#include <stdexcept>

namespace GVGameplay {

void TextWriter::Describe(Engine::Fields<TextWriter>& f) {
    f.Field("m_letterPause", &TextWriter::m_letterPause)
        .Field("m_message", &TextWriter::m_message)
        .Field("m_textComp", &TextWriter::m_textComp)
        .Field("m_sound", &TextWriter::m_sound);
}

void TextWriter::OnCreate() {
    if (!m_textComp)
        m_textComp = Owner().GetComponent<Engine::Text>();
}

Engine::Text& TextWriter::Target() {
    if (Engine::Text* text = m_textComp.Get())
        return *text;
    throw std::logic_error("TextWriter on '" + Owner().Name() + "' has no text to write to");
}

std::vector<std::string> TextWriter::SplitCharacters(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
        if (i + length > text.size())
            length = 1;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 1; // not a continuation byte: the lead byte stands alone
                break;
            }
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

void TextWriter::SetText(const std::string& text, Callback callback) {
    StopRoutine(m_typing);
    Target().SetText("");
    m_message = text;
    m_typing = StartRoutine(Type(m_message, std::move(callback)));
}

void TextWriter::FinishMessage() {
    StopRoutine(m_typing);
    Target().SetText(m_message);
}

void TextWriter::ClearMessage() {
    Target().SetText("");
}

// Typing a message, one step at a time:
//   1. the next character is taken;
//   2. past the last one the callback runs and typing ends;
//   3. the character is added to the text;
//   4. a one-letter tag "<x>...</x>" goes on in one step up to its closing tag;
//   5. the talking sound plays on every second step;
//   6. the letter pause.
Engine::Routine TextWriter::Type(std::string message, Callback callback) {
    const std::vector<std::string> chars = SplitCharacters(message);
    const size_t n = chars.size();
    for (size_t i = 0;; ++i) {
        // 1.-2. Past the last character: done.
        if (i >= n) {
            if (callback)
                callback();
            co_return;
        }
        Engine::Text& text = Target();
        // 3. The character.
        text.SetText(text.GetText() + chars[i]);
        // 4. A one-letter tag "<x>...</x>" goes on in one step up to its closing tag.
        if (chars[i] == "<" && text.SupportRichText() && i + 2 < n && chars[i + 2] == ">") {
            const std::string& letter = chars[i + 1];
            for (size_t j = i + 2; j + 3 < n; ++j) {
                if (chars[j] == "<" && chars[j + 1] == "/" && chars[j + 2] == letter) {
                    std::string rest;
                    for (size_t k = i + 1; k <= j + 3; ++k)
                        rest += chars[k];
                    text.SetText(text.GetText() + rest);
                    i = j + 3;
                    break;
                }
            }
        }
        // 5. The talking sound on every second step.
        if (m_sound) {
            PlayListSound(&GVAudio::AudioSoundList::Talk);
            m_sound = false;
        } else {
            m_sound = true;
        }
        // 6. The pause.
        co_await Engine::Seconds{m_letterPause};
    }
}

} // namespace GVGameplay

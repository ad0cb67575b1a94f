// The texts the player reads, in the player's language.
//
// Every text comes from one string table, assets/text/Strings.asset.json: one entry per text, its key
// and its wording in every shipped language side by side. Adding a text is adding one entry there (and,
// for a text of a screen template, a UI.LocalizedText with that key on the text's object, or a call of
// SetLocalizedText from code); adding a language is one line of LANGUAGES in Localization.cpp and one
// field of TextEntry.
//
// A wording may hold numbered places, "{0}", "{1}", that the caller's arguments fill ("Level {0}"); every
// language of an entry must use the same places. The table is checked when it is first used: an entry
// with a missing wording, a duplicate key or places that differ is logged as an error, and the content
// tests fail on it.
//
// The language: the one the player chose (saved in the preference store under "Language"), else the
// first of the system's preferred languages that the game ships (Engine::Application's list: the
// environment's locale on the desktop, the browser's languages on the web), else English. A wording
// missing in a language falls back to English, a key missing from the table shows as the key itself
// (and logs an error once), so a gap in the table never stops the game.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Text;
}

namespace UI {

// One text of the string table: its key and its wording in every shipped language.
struct TextEntry {
    std::string key;
    std::string en, de, fr, es, pt;

    static void Describe(Engine::Fields<TextEntry>& f);
};

class StringTable : public Engine::Asset {
public:
    static constexpr const char* ASSET_PATH = "text/Strings";

    std::vector<TextEntry> m_texts;

    // The entry of a key, or null.
    const TextEntry* Find(std::string_view key) const;
    // What is wrong with the table, one line per fault (empty when it is sound).
    std::vector<std::string> Problems() const;

    static void Describe(Engine::Fields<StringTable>& f);

private:
    mutable std::map<std::string, size_t, std::less<>> m_index;
    mutable size_t m_indexed = ~size_t(0);
};

// A shipped language: its code (ISO 639-1, as saved) and its name in itself, for the settings.
struct LanguageInfo {
    const char* code;
    const char* name;
};

namespace Localization {

// The key of the player's choice in the preference store.
constexpr const char* LANGUAGE_KEY = "Language";
constexpr const char* ENGLISH = "en";

// The shipped languages, English first.
const std::vector<LanguageInfo>& Languages();
bool IsShipped(std::string_view code);

// The language the texts are in now (see the top of this file).
std::string Current();
// The player's choice: saved at once and every localized text of the current world re-texted. False
// (and nothing changes) for a language the game does not ship.
bool SetLanguage(std::string_view code);
// Called with the language whenever it changes (the web page's own words follow it). One listener.
void SetLanguageListener(std::function<void(const std::string&)> listener);
// For this run only, not saved (the --language flag, tests).
bool UseLanguage(std::string_view code);
// The shipped language for a list of preferred languages ("de-AT", "pt_BR.UTF-8", "fr"): the first
// whose language part the game ships, else English.
std::string PickLanguage(const std::vector<std::string>& preferred);

// The text of `key` in the current language (or in `language`), its places filled with `args`.
std::string Text(std::string_view key, const std::vector<std::string>& args = {});
std::string TextIn(std::string_view language, std::string_view key,
                   const std::vector<std::string>& args = {});
// `wording` with "{n}" replaced by args[n]; a place without an argument stays as it is.
std::string Fill(std::string_view wording, const std::vector<std::string>& args);

// Sets the text from the table and keeps key and arguments on the text's object (a LocalizedText, added
// when there is none), so that a change of language re-texts it.
void SetLocalizedText(Engine::Text& text, std::string key, std::vector<std::string> args = {});

// The table of the current world, or null when there is none (logged once).
const StringTable* Table();

// Back to "not chosen yet": the next use reads the store again (a new store is installed; tests).
void Reset();

} // namespace Localization

// Keeps the Text on its object in the current language: texted from m_key when created and whenever
// the language changes. Screen templates put one beside each Text that shows words.
class LocalizedText : public Engine::Component {
public:
    std::string m_key;
    std::vector<std::string> m_args; // what fills the wording's places ("{0}")

    void SetKey(std::string key, std::vector<std::string> args = {});
    // Writes the text of m_key in the current language into the object's Text.
    void Refresh();

    void OnCreate() override;
    static void Describe(Engine::Fields<LocalizedText>& f);
};

} // namespace UI

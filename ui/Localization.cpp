/*
 * Turns text keys into wording in the player's language, falling back to English and then to the
 * key itself. A lookup runs from Text through TextIn, Table and Find to Fill, with the language
 * taken from Current. The changing state sits in S() until Reset drops it; the listener is held
 * separately. LocalizedText keeps its key and arguments rather than finished wording, so a change
 * of language can write every such text again.
 */
#include "ui/Localization.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace UI {

namespace {

// The shipped languages and where each keeps its wording. English first: it is the fallback.
struct LanguageSlot {
    LanguageInfo info;
    std::string TextEntry::*wording;
};

const std::vector<LanguageSlot>& Slots() {
    // One row ties a language code to its member of TextEntry. The field list, the checks, the
    // language list and the lookup all go through these rows, so a new language needs a row here
    // and a member there.
    static const std::vector<LanguageSlot> slots = {
        {{"en", "English"}, &TextEntry::en},   {{"de", "Deutsch"}, &TextEntry::de},
        {{"fr", "Français"}, &TextEntry::fr},  {{"es", "Español"}, &TextEntry::es},
        {{"pt", "Português"}, &TextEntry::pt},
    };
    return slots;
}

const LanguageSlot* SlotOf(std::string_view code) {
    for (const LanguageSlot& s : Slots())
        if (code == s.info.code)
            return &s;
    return nullptr;
}

// The place "{n}" (up to three digits) that starts at wording[i]: the index of its '}', or npos, with
// its number in `n`.
size_t PlaceAt(std::string_view wording, size_t i, size_t& n) {
    // The caller must pass an i inside the wording; both callers loop within its size.
    if (wording[i] != '{')
        return std::string_view::npos;
    size_t j = i + 1;
    // Written even when no place is found, so n means something only if the result is not npos.
    n = 0;
    // The limit of three digits keeps n at 999 or less. The cast is needed because isdigit is
    // undefined for negative values, which the bytes of accented letters can be where char is
    // signed.
    while (j < wording.size() && j < i + 4 && std::isdigit(static_cast<unsigned char>(wording[j])))
        n = n * 10 + static_cast<size_t>(wording[j++] - '0');
    // For "{12}" at i = 0, j stops at 3 on the '}' with n = 12. "{}" fails for want of a digit,
    // and "{1234}" because j stops on the 4.
    return j > i + 1 && j < wording.size() && wording[j] == '}' ? j : std::string_view::npos;
}

// The numbers of the "{n}" places of a wording.
std::set<size_t> Places(std::string_view wording) {
    // A set, so order and repeats do not count: "{1} of {0}" and "{0}, {1}, {0}" both give 0 and
    // 1, and a translation may rearrange its places.
    std::set<size_t> out;
    size_t n = 0;
    for (size_t i = 0; i < wording.size(); ++i)
        if (PlaceAt(wording, i, n) != std::string_view::npos)
            out.insert(n);
    return out;
}

struct State {
    std::optional<std::string> language;         // resolved on first use
    std::set<std::string, std::less<>> reported; // keys already logged as missing
    const StringTable* checked = nullptr;        // the table whose problems were logged
};

State& S() {
    static State s_state;
    // A static initializer runs once, so the reset is registered on the first use of the state and
    // not again; the comma expression only supplies a value to store.
    [[maybe_unused]] static const bool registered =
        (Engine::StaticResets::Register(&UI::Localization::Reset), true);
    return s_state;
}

// Kept apart from the state: a new game resets the state, while the page that listens stays.
std::function<void(const std::string&)>& Listener() {
    static std::function<void(const std::string&)> s_listener;
    return s_listener;
}

void ReportMissing(std::string_view key) {
    // insert reports true only for a new key, so a text refreshed many times logs its missing key
    // once until Reset.
    if (S().reported.insert(std::string(key)).second)
        Engine::Log::Error("strings: the text \"" + std::string(key) + "\" is not in the string table " +
                           StringTable::ASSET_PATH);
}

} // namespace

void TextEntry::Describe(Engine::Fields<TextEntry>& f) {
    f.Field("key", &TextEntry::key);
    // The language code doubles as the field's name, so an entry holds its wordings under "en",
    // "de" and so on.
    for (const LanguageSlot& s : Slots())
        f.Field(s.info.code, s.wording);
}

const TextEntry* StringTable::Find(std::string_view key) const {
    // The index is built on the first search and again whenever the number of texts differs from
    // the number indexed. It holds positions, not pointers, so it does not depend on where the
    // vector keeps its entries.
    if (m_indexed != m_texts.size()) {
        m_index.clear();
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_index.emplace(m_texts[i].key, i); // the first of two equal keys wins
        m_indexed = m_texts.size();
    }
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_texts[it->second];
}

std::vector<std::string> StringTable::Problems() const {
    std::vector<std::string> out;
    // Views into m_texts, which does not change while this runs.
    std::set<std::string_view> keys;
    for (size_t i = 0; i < m_texts.size(); ++i) {
        const TextEntry& e = m_texts[i];
        const std::string where = "text " + std::to_string(i) + " (\"" + e.key + "\")";
        if (e.key.empty())
            out.push_back(where + ": no key");
        else if (!keys.insert(e.key).second)
            out.push_back(where + ": the key is used twice");
        // English sets the places that the other wordings must match. English goes through the
        // loop too, where it can only fail for being empty.
        const std::set<size_t> english = Places(e.en);
        for (const LanguageSlot& s : Slots()) {
            const std::string& wording = e.*s.wording;
            // Tested first, so a missing wording is reported as missing and not a second time for
            // its places.
            if (wording.empty())
                out.push_back(where + ": no wording in " + s.info.name + " (\"" + s.info.code + "\")");
            else if (Places(wording) != english)
                out.push_back(where + ": the {n} places in " + s.info.name + " differ from English's");
        }
    }
    return out;
}

void StringTable::Describe(Engine::Fields<StringTable>& f) {
    f.Field("m_texts", &StringTable::m_texts);
}

namespace Localization {

const std::vector<LanguageInfo>& Languages() {
    static const std::vector<LanguageInfo> list = [] {
        std::vector<LanguageInfo> out;
        for (const LanguageSlot& s : Slots())
            out.push_back(s.info);
        return out;
    }();
    return list;
}

bool IsShipped(std::string_view code) {
    return SlotOf(code) != nullptr;
}

// The first preferred language that is shipped wins: for "it-IT", "fr_CA" the code "it" is not
// shipped, so "fr" is returned. An empty list gives English.
std::string PickLanguage(const std::vector<std::string>& preferred) {
    for (const std::string& tag : preferred) {
        // "pt_BR.UTF-8", "de-AT", "FR": the language part, lower case.
        std::string code = tag.substr(0, tag.find_first_of("_-.@"));
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (IsShipped(code))
            return code;
    }
    return ENGLISH;
}

std::string Current() {
    State& s = S();
    // Worked out once and then kept, until UseLanguage sets another or Reset clears it.
    if (!s.language) {
        std::string chosen;
        Engine::PrefsStore& store = Engine::Prefs::Store();
        // A stored value of another kind is not read as a string; the device's preferred languages
        // decide instead.
        if (store.KindOf(LANGUAGE_KEY) == Engine::PrefsStore::Kind::String)
            chosen = store.GetString(LANGUAGE_KEY);
        // A choice the game no longer ships (or damage) counts as no choice; it is left as it is.
        s.language = IsShipped(chosen) ? chosen : PickLanguage(Engine::Application::PreferredLanguages());
    }
    return *s.language;
}

namespace {
void RetextWorld() {
    // Inactive objects are included, since a hidden panel would otherwise appear later in the old
    // language. Without a world there is nothing to rewrite.
    if (Engine::World* world = Engine::World::CurrentOrNull())
        for (LocalizedText* t : world->FindComponents<LocalizedText>(true))
            t->Refresh();
}
} // namespace

void SetLanguageListener(std::function<void(const std::string&)> listener) {
    Listener() = std::move(listener);
}

bool UseLanguage(std::string_view code) {
    if (!IsShipped(code))
        return false;
    // The language is set before the texts are rewritten, because each Refresh reads it through
    // Current. The listener is told last, when the texts have already changed.
    S().language = std::string(code);
    RetextWorld();
    if (Listener())
        Listener()(*S().language);
    return true;
}

bool SetLanguage(std::string_view code) {
    if (!UseLanguage(code))
        return false;
    Engine::Prefs::SetString(LANGUAGE_KEY, code);
    // A setting reaches the disk when it is made.
    if (!Engine::Prefs::Save())
        Engine::Log::Error("strings: the choice of language \"" + std::string(code) +
                           "\" could not be saved: " + Engine::Prefs::Store().LastSaveError());
    // True even if the save failed: the language is in use, and only the log tells of the failure.
    return true;
}

const StringTable* Table() {
    Engine::World* world = Engine::World::CurrentOrNull();
    if (!world || !world->Assets().HasAsset(StringTable::ASSET_PATH)) {
        // Not a key but a marker in the same list, so a missing table is also logged once rather
        // than at each lookup.
        ReportMissing("(the whole table)");
        return nullptr;
    }
    const StringTable* table = nullptr;
    try {
        table = world->Assets().Load<StringTable>(StringTable::ASSET_PATH).get();
    } catch (const Engine::DataError& e) {
        if (S().reported.insert("(unreadable table)").second)
            Engine::Log::Error(std::string("strings: ") + e.what());
        return nullptr;
    }
    // Every lookup comes through here, and Problems reads all texts in all languages, so it runs
    // only when the table is not the one checked last.
    if (S().checked != table) {
        S().checked = table;
        for (const std::string& problem : table->Problems())
            Engine::Log::Error(std::string("strings: ") + StringTable::ASSET_PATH + ": " + problem);
    }
    return table;
}

std::string Fill(std::string_view wording, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(wording.size());
    size_t n = 0;
    for (size_t i = 0; i < wording.size(); ++i) {
        const size_t end = PlaceAt(wording, i, n);
        // A place without an argument stays as written: "{1}" with one argument is copied
        // character by character.
        if (end != std::string_view::npos && n < args.size()) {
            // The argument goes straight to the output and is not searched for places, so braces
            // inside it stay as they are.
            out += args[n];
            // Set on the '}', which the loop's own ++i then steps over.
            i = end;
        } else {
            out += wording[i];
        }
    }
    return out;
}

std::string TextIn(std::string_view language, std::string_view key, const std::vector<std::string>& args) {
    const StringTable* table = Table();
    const TextEntry* entry = table ? table->Find(key) : nullptr;
    if (!entry) {
        // Without a table the failure has already been logged by Table, so the single key is not
        // reported as well.
        if (table)
            ReportMissing(key);
        return std::string(key);
    }
    const LanguageSlot* slot = SlotOf(language);
    const std::string* wording = slot ? &(entry->*slot->wording) : nullptr;
    // An unknown language or an empty wording falls back to English, so a partly translated table
    // still shows readable text.
    if (!wording || wording->empty())
        wording = &entry->en;
    return Fill(*wording, args);
}

std::string Text(std::string_view key, const std::vector<std::string>& args) {
    return TextIn(Current(), key, args);
}

void SetLocalizedText(Engine::Text& text, std::string key, std::vector<std::string> args) {
    // An existing component is reused, so that two do not write different keys to the same Text.
    LocalizedText* localized = text.Owner().GetComponent<LocalizedText>();
    if (!localized)
        localized = text.Owner().AddComponent<LocalizedText>();
    localized->SetKey(std::move(key), std::move(args));
}

void Reset() {
    // The next use reads the stored choice again, and missing keys and table problems are logged
    // afresh.
    S() = State{};
}

} // namespace Localization

void LocalizedText::SetKey(std::string key, std::vector<std::string> args) {
    m_key = std::move(key);
    m_args = std::move(args);
    Refresh();
}

void LocalizedText::Refresh() {
    // Without a key the Text keeps the wording it has, for instance between the adding of the
    // component and SetKey.
    if (m_key.empty())
        return;
    if (Engine::Text* text = Owner().GetComponent<Engine::Text>())
        text->SetText(Localization::Text(m_key, m_args));
    else
        Engine::Log::Error("LocalizedText: the object has no Text to show \"" + m_key + "\" in",
                           Owner().Name());
}

void LocalizedText::OnCreate() {
    // A key set in a template gets its wording here, without any call to SetKey.
    Refresh();
}

void LocalizedText::Describe(Engine::Fields<LocalizedText>& f) {
    f.Field("m_key", &LocalizedText::m_key).Field("m_args", &LocalizedText::m_args);
}

} // namespace UI

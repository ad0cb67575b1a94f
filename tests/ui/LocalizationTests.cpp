// The string table and the player's language: which language a system's list picks, the choice saved
// and read back, texts following a change of language, places filled, and what a faulty table does.
#include "tests/support/WorldFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/LevelText.h"
#include "ui/Localization.h"

#include <limits>
#include <memory>

namespace {

using namespace UI;

// Checks how the player's language is chosen, kept and shown. Texts are looked up in the shipped
// table or, after UseTable, in one that a test puts in its place. The language in use is state
// shared by the whole program: Reset drops it, and the next Current works it out again, from a
// usable saved choice first and the system's list second. Tests that need a known starting point
// therefore set the system's list or call UseLanguage before they look at a text.
class LocalizationTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        CreateWorld("");
    }
    // A table of the given entries in place of the shipped one.
    void UseTable(std::vector<TextEntry> entries) {
        // Added under the shipped table's own path, so later lookups read these entries without
        // being told of the swap.
        auto table = std::make_shared<StringTable>();
        table->m_texts = std::move(entries);
        World().Assets().Add(StringTable::ASSET_PATH, table);
    }
    // The text is bound to its key and arguments, not just given a string, which is what lets a
    // later change of language rewrite it. The world owns the component behind the returned
    // reference.
    Engine::Text& MakeText(const std::string& key, std::vector<std::string> args = {}) {
        auto* text = World().CreateObject("Label")->AddComponent<Engine::Text>();
        Localization::SetLocalizedText(*text, key, std::move(args));
        return *text;
    }
};

TEST_F(LocalizationTest, TheSystemsListPicksTheFirstShippedLanguage) {
    // The order of the list decides, and region, encoding, modifier and letter case do not count.
    // With nl-NL, fr-CA, de the first is not shipped, fr-CA is cut to fr and wins, and de is not
    // reached. An empty list, or one with nothing shipped, gives en.
    struct Case {
        std::vector<std::string> preferred;
        const char* picked;
    } cases[] = {
        {{}, "en"},
        {{"de_DE.UTF-8"}, "de"},
        {{"pt-BR", "en-US"}, "pt"},
        {{"nl-NL", "fr-CA", "de"}, "fr"},
        {{"ES"}, "es"},
        {{"ja_JP.UTF-8", "zh"}, "en"},
        {{"de_AT@euro"}, "de"},
        {{""}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Localization::PickLanguage(c.preferred), c.picked) << ::testing::PrintToString(c.preferred);
        // Without the reset, Current could still answer with the language of the case before.
        // Nothing is saved in this test, so the list alone decides.
        Localization::Reset();
        Engine::Application::SetPreferredLanguages(c.preferred);
        EXPECT_EQ(Localization::Current(), c.picked);
    }
}

TEST_F(LocalizationTest, TheEnvironmentsLocaleAndLanguageListAreTheDesktopsPreference) {
    // The environment belongs to the whole process. The destructor puts the old value back, or
    // removes the variable if there was none, so later tests see what was there before.
    struct Env {
        const char* name;
        std::optional<std::string> saved;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n))
                saved = v;
        }
        ~Env() { saved ? setenv(name, saved->c_str(), 1) : unsetenv(name); }
    } all{"LC_ALL"}, messages{"LC_MESSAGES"}, lang{"LANG"}, language{"LANGUAGE"};
    // These variables take precedence over LANG, so a value left from the shell running the tests
    // would hide the one set below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Engine::Application::PreferredLanguages(), std::vector<std::string>{"fr_FR.UTF-8"});
    // LANGUAGE is a colon-separated list that goes ahead of the locale, which stays as the last
    // entry.
    setenv("LANGUAGE", "pt_BR:es", 1);
    EXPECT_EQ(Engine::Application::PreferredLanguages(),
              (std::vector<std::string>{"pt_BR", "es", "fr_FR.UTF-8"}));
    // Under the C locale nothing is asked for, whatever LANGUAGE says.
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_TRUE(Engine::Application::PreferredLanguages().empty());
}

TEST_F(LocalizationTest, TheChoiceIsSavedAtOnceAndOutranksTheSystem) {
    // Differs from the language chosen below, so the later checks can tell the saved choice from
    // the system's.
    Engine::Application::SetPreferredLanguages({"es-ES"});
    EXPECT_EQ(Localization::Current(), "es");
    EXPECT_FALSE(Localization::SetLanguage("nl"));
    EXPECT_FALSE(Engine::Prefs::HasKey(Localization::LANGUAGE_KEY)) << "an unshipped language is not saved";
    ASSERT_TRUE(Localization::SetLanguage("de"));
    EXPECT_EQ(Engine::Prefs::GetString(Localization::LANGUAGE_KEY), "de");
    // A new run reads the choice back.
    Localization::Reset();
    // The system's list still asks for es-ES, so de can only come from the saved choice.
    EXPECT_EQ(Localization::Current(), "de");
    // The flag's language is for the run only.
    ASSERT_TRUE(Localization::UseLanguage("pt"));
    // UseLanguage changes the language in use but writes nothing: the saved value is still de.
    EXPECT_EQ(Localization::Current(), "pt");
    EXPECT_EQ(Engine::Prefs::GetString(Localization::LANGUAGE_KEY), "de");
}

TEST_F(LocalizationTest, ADamagedOrUnshippedChoiceCountsAsNoChoiceAndIsKept) {
    Engine::Application::SetPreferredLanguages({"fr"});
    // One value is a string that is no shipped code, the other has the wrong type. The unary plus
    // turns both lambdas into plain function pointers, because a braced list needs elements of one
    // type.
    for (auto store : {+[] { Engine::Prefs::SetString(Localization::LANGUAGE_KEY, "klingon"); },
                       +[] { Engine::Prefs::SetInt(Localization::LANGUAGE_KEY, 7); }}) {
        store();
        Localization::Reset();
        EXPECT_EQ(Localization::Current(), "fr");
        EXPECT_TRUE(Engine::Prefs::HasKey(Localization::LANGUAGE_KEY));
    }
}

TEST_F(LocalizationTest, TextsFollowAChangeOfLanguageWithTheirPlacesFilled) {
    Localization::UseLanguage("en");
    Engine::Text& label = MakeText(LEVEL_LABEL_KEY, {"12"});
    Engine::Text& title = MakeText("complete.title");
    title.Owner().SetActive(false); // hidden texts are re-texted too, ready for when they show
    EXPECT_EQ(label.GetText(), "Level 12");
    EXPECT_EQ(title.GetText(), "Level complete!");
    Localization::SetLanguage("es");
    EXPECT_EQ(label.GetText(), "Nivel 12");
    EXPECT_EQ(title.GetText(), "¡Nivel superado!");
    // Levels are stored from 0 and shown from 1. For the largest int the shown number no longer
    // fits in an int, so the addition has to be done in a wider type.
    EXPECT_EQ(LevelLabel(0), "Nivel 1");
    EXPECT_EQ(LevelLabel(std::numeric_limits<int>::max()), "Nivel 2147483648") << "the largest stored level";
    EXPECT_EQ(Localization::TextIn("fr", LEVEL_LABEL_KEY, {"3"}), "Niveau 3");
}

TEST_F(LocalizationTest, FillReplacesNumberedPlacesAndLeavesTheRest) {
    EXPECT_EQ(Localization::Fill("{0} – {1}", {"1", "10"}), "1 – 10");
    EXPECT_EQ(Localization::Fill("{1} before {0}", {"a", "b"}), "b before a");
    // Only index 0 has an argument here, so {2} stays as written. Braces that are empty, unclosed
    // or hold no number are copied unchanged too.
    EXPECT_EQ(Localization::Fill("{0} and {2}", {"a"}), "a and {2}");
    EXPECT_EQ(Localization::Fill("{x} {} {0", {"a"}), "{x} {} {0");
    EXPECT_EQ(Localization::Fill("{0}{0}", {"ab"}), "abab");
}

TEST_F(LocalizationTest, AGapInTheTableShowsEnglishOrTheKeyAndIsLoggedOnce) {
    // The wordings follow the key in the order en, de, fr, es, pt, so the empty one is French.
    UseTable({{"hello", "Hello", "Hallo", "", "Hola", "Olá"}});
    Engine::LogCapture log;
    EXPECT_EQ(Localization::TextIn("fr", "hello"), "Hello");
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "no wording in Français"));
    EXPECT_EQ(Localization::TextIn("de", "nowhere"), "nowhere");
    EXPECT_EQ(Localization::TextIn("de", "nowhere"), "nowhere");
    EXPECT_EQ(log.Count(Engine::LogType::Error), 2) << "one for the table's fault, one for the missing key";
}

TEST_F(LocalizationTest, TheTableNamesEveryFault) {
    StringTable table;
    table.m_texts = {
        {"a", "A {0}", "A {0}", "A {0}", "A {0}", "A {0}"},
        {"a", "again", "x", "x", "x", "x"},
        {"b", "B {0}", "B", "B {0}", "B {1}", "B {0}"},
        {"", "no key", "x", "x", "x", "x"},
        {"c", "C", "C", "C", "", "C"},
    };
    const std::vector<std::string> problems = table.Problems();
    // Rows are numbered from 0 and reported in table order, so "text 1" is the second row. A
    // repeated key is reported at its later use, and a wording is at fault both when it lacks a
    // place and when it has another number, as {1} for {0}.
    const std::vector<std::string> expected = {
        "text 1 (\"a\"): the key is used twice",
        "text 2 (\"b\"): the {n} places in Deutsch differ from English's",
        "text 2 (\"b\"): the {n} places in Español differ from English's",
        "text 3 (\"\"): no key",
        "text 4 (\"c\"): no wording in Español (\"es\")",
    };
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(table.Find("a")->en, "A {0}") << "the first of two equal keys wins";
}

TEST_F(LocalizationTest, TheShippedTableIsSoundAndNamesItsLanguagesInThemselves) {
    const StringTable* table = Localization::Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Problems(), std::vector<std::string>{});
    std::vector<std::string> names;
    for (const LanguageInfo& l : Localization::Languages())
        names.push_back(std::string(l.code) + " " + l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"en English", "de Deutsch", "fr Français", "es Español",
                                               "pt Português"}));
}

} // namespace

// Grouped whole numbers and name order under the user's locale, and the fallbacks when the locale named
// by the environment is not installed.
#include "engine/platform/Locale.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using Engine::Locale;

namespace {

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedLocaleEnv {
public:
    // A null value removes the variable for the guard's lifetime. The old value is copied first,
    // since the pointer from getenv may not survive setenv.
    ScopedLocaleEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Guards in one scope are destroyed in reverse order, so nested changes to the same variable
    // unwind to the first value.
    ~ScopedLocaleEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // The pointer is kept without copying, so the name must outlive the guard, as the literals
    // used here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

class LocaleTest : public ::testing::Test {
protected:
    // SetCurrent outlasts the test that calls it, so the choice is withdrawn after each test and
    // the environment decides again.
    void TearDown() override { Locale::SetCurrent(std::nullopt); }
};

TEST_F(LocaleTest, EnvironmentChoosesTheLocaleAndUnchosenOnesReadAsEnglish) {
    // All four variables are cleared first, so the settings of the machine running the test cannot
    // affect the result.
    ScopedLocaleEnv all("LC_ALL", nullptr);
    ScopedLocaleEnv collate("LC_COLLATE", nullptr);
    ScopedLocaleEnv numeric("LC_NUMERIC", nullptr);
    ScopedLocaleEnv lang("LANG", nullptr);
    EXPECT_EQ(Locale::Current(), "en_US");
    {
        ScopedLocaleEnv l("LANG", "de_DE.UTF-8");
        EXPECT_EQ(Locale::Current(), "de_DE.UTF-8");
        // LC_COLLATE takes precedence over LANG for the current locale but leaves the numeric one
        // on LANG.
        ScopedLocaleEnv c("LC_COLLATE", "fr_FR.UTF-8");
        EXPECT_EQ(Locale::Current(), "fr_FR.UTF-8");
        EXPECT_EQ(Locale::CurrentNumeric(), "de_DE.UTF-8");
        // LC_ALL overrides both the collating and the numeric choice.
        ScopedLocaleEnv a("LC_ALL", "sv_SE");
        EXPECT_EQ(Locale::Current(), "sv_SE");
        EXPECT_EQ(Locale::CurrentNumeric(), "sv_SE");
    }
    // These values, the empty one included, count as no choice and read as English.
    for (const char* unchosen : {"C", "POSIX", "C.UTF-8", ""}) {
        ScopedLocaleEnv l("LANG", unchosen);
        EXPECT_EQ(Locale::Current(), "en_US") << unchosen;
    }
    // A locale set by the program serves for both collation and numbers.
    Locale::SetCurrent("ja_JP.UTF-8");
    EXPECT_EQ(Locale::Current(), "ja_JP.UTF-8");
    EXPECT_EQ(Locale::CurrentNumeric(), "ja_JP.UTF-8");
}

// English, installed or not, and the fallback for unchosen and missing locales.
TEST_F(LocaleTest, NumbersAreGroupedTheEnglishWayWhenTheLocaleIsMissing) {
    for (const char* name : {"en_US", "C", "xx_NOWHERE.UTF-8"}) {
        Locale::SetCurrent(name);
        EXPECT_EQ(Locale::FormatThousands(1234567), "1,234,567") << name;
        EXPECT_EQ(Locale::FormatThousands(0), "0");
        EXPECT_EQ(Locale::FormatThousands(999), "999");
        EXPECT_EQ(Locale::FormatThousands(1000), "1,000");
        EXPECT_EQ(Locale::FormatThousands(-1234), "-1,234");
        // The sign is not counted as a digit; if it were, a separator would follow it.
        EXPECT_EQ(Locale::FormatThousands(-100), "-100");
        EXPECT_EQ(Locale::FormatThousands(LLONG_MAX), "9,223,372,036,854,775,807");
        // LLONG_MIN has no positive counterpart in long long, so its digits cannot be obtained by
        // simply negating it.
        EXPECT_EQ(Locale::FormatThousands(LLONG_MIN), "-9,223,372,036,854,775,808");
    }
}

TEST_F(LocaleTest, GroupingRulesOfOtherLocales) {
    using namespace std::string_literals;
    // Grouping is a string of bytes, each a group size, read from the right end of the number.
    // With "\3\2", 123456789 gives 789, then 56, 34 and 12. The case with a zero byte needs the s
    // suffix, as a plain C string would end there.
    struct Case {
        long long value;
        // A string and not a char, because a separator such as U+202F takes several bytes in
        // UTF-8.
        std::string separator;
        std::string grouping;
        std::string expected;
    } cases[] = {
        {1234567, ".", "\3", "1.234.567"},
        {123456789, ",", "\3\2", "12,34,56,789"}, // the last size repeats
        {1234567, "\u202F", "\3",
         "1\u202F"
         "234\u202F"
         "567"},
        {1234567, ",", "", "1234567"},
        {1234567, ",", "\3\0"s, "1234,567"},  // a size of 0 ends the grouping
        {1234567, ",", "\3\x7F", "1234,567"}, // so does CHAR_MAX
        {-1000, ".", "\3", "-1.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Locale::FormatGrouped(c.value, c.separator, c.grouping), c.expected) << c.value;
}

TEST_F(LocaleTest, InstalledLocalesGiveTheirOwnGrouping) {
    // Which locales exist depends on the machine, so a missing one skips the test and does not
    // fail it.
    if (!Locale::IsInstalled("de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    Locale::SetCurrent("de_DE.UTF-8");
    EXPECT_EQ(Locale::FormatThousands(1234567), "1.234.567");
}

TEST_F(LocaleTest, NamesCompareInByteOrderWhenTheLocaleIsMissing) {
    Locale::SetCurrent("xx_NOWHERE.UTF-8");
    EXPECT_LT(Locale::Compare("Adam", "Zoe"), 0);
    // Swapping the arguments must flip the sign, as a sort relies on.
    EXPECT_GT(Locale::Compare("Zoe", "Adam"), 0);
    EXPECT_EQ(Locale::Compare("Zoe", "Zoe"), 0);
    EXPECT_LT(Locale::Compare("Zoe", "adam"), 0);                  // upper case before lower case
    EXPECT_LT(Locale::Compare("Zoe", "\xC3\x89mile"), 0);          // code-point order: É after z
    EXPECT_LT(Locale::Compare("\xE6\x9D\x8E", "\xE7\x8E\x8B"), 0); // 李 (U+674E) before 王 (U+738B)
    EXPECT_EQ(Locale::Compare("", ""), 0);
    // An empty name sorts before any other.
    EXPECT_LT(Locale::Compare("", "a"), 0);
}

TEST_F(LocaleTest, InstalledLocalesCollateTheirOwnWay) {
    if (!Locale::IsInstalled("en_US.UTF-8"))
        GTEST_SKIP() << "en_US.UTF-8 is not installed";
    Locale::SetCurrent("en_US.UTF-8");
    // In bytes, 'a' is 0x61 and 'Z' is 0x5A, so byte order would put Zoe first; this result shows
    // that the locale's own collation is used.
    EXPECT_LT(Locale::Compare("adam", "Zoe"), 0); // dictionary order, unlike byte order
    EXPECT_LT(Locale::Compare("Adam", "Zoe"), 0);
}

} // namespace

#include "engine/platform/Locale.h"

#include <climits>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <string.h>
#include <utility>

namespace Engine {

namespace {

constexpr const char* FALLBACK_LOCALE = "en_US";
constexpr const char* FALLBACK_SEPARATOR = ",";
constexpr const char* FALLBACK_GROUPING = "\3";

std::mutex s_localeMutex;
std::optional<std::string> s_override;

// Opened locales by (category mask, name); a null handle records a name that is not installed, so the
// system is asked once per name.
class LocaleCache {
public:
    ~LocaleCache() {
        for (auto& [key, handle] : m_handles)
            if (handle != locale_t(0))
                freelocale(handle);
    }
    locale_t Get(int mask, const std::string& name) {
        auto key = std::make_pair(mask, name);
        auto it = m_handles.find(key);
        if (it != m_handles.end())
            return it->second;
        locale_t handle = newlocale(mask, name.c_str(), locale_t(0));
        if (handle == locale_t(0) && name.find('.') == std::string::npos)
            handle = newlocale(mask, (name + ".UTF-8").c_str(), locale_t(0));
        m_handles.emplace(std::move(key), handle);
        return handle;
    }

private:
    std::map<std::pair<int, std::string>, locale_t> m_handles;
};

LocaleCache& Cache() {
    static LocaleCache cache;
    return cache;
}

bool IsUnchosen(std::string_view name) {
    auto base = name.substr(0, name.find('.'));
    return base.empty() || base == "C" || base == "POSIX";
}

std::string FromEnvironment(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return IsUnchosen(value) ? FALLBACK_LOCALE : value;
    }
    return FALLBACK_LOCALE;
}

std::string NameFor(const char* categoryVariable) {
    {
        std::lock_guard lock(s_localeMutex);
        if (s_override)
            return IsUnchosen(*s_override) ? FALLBACK_LOCALE : *s_override;
    }
    return FromEnvironment(categoryVariable);
}

} // namespace

std::string Locale::Current() {
    return NameFor("LC_COLLATE");
}

std::string Locale::CurrentNumeric() {
    return NameFor("LC_NUMERIC");
}

void Locale::SetCurrent(std::optional<std::string> name) {
    std::lock_guard lock(s_localeMutex);
    s_override = std::move(name);
}

bool Locale::IsInstalled(std::string_view name) {
    std::lock_guard lock(s_localeMutex);
    return Cache().Get(LC_ALL_MASK, std::string(name)) != locale_t(0);
}

std::string Locale::FormatGrouped(long long value, std::string_view separator, std::string_view grouping) {
    // The magnitude as unsigned, so that the most negative value needs no negation of a signed type.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);

    // Walk the digits from the right, closing a group whenever the current group size is reached.
    std::string reversed;
    size_t groupIndex = 0;
    size_t inGroup = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        reversed.push_back(digits[i]);
        ++inGroup;
        if (i == 0 || grouping.empty())
            continue;
        unsigned char size = static_cast<unsigned char>(grouping[groupIndex]);
        if (size == 0 || size == static_cast<unsigned char>(CHAR_MAX))
            continue; // no further grouping
        if (inGroup == size) {
            reversed.append(separator.rbegin(), separator.rend());
            inGroup = 0;
            if (groupIndex + 1 < grouping.size())
                ++groupIndex;
        }
    }
    std::string out = value < 0 ? "-" : "";
    out.append(reversed.rbegin(), reversed.rend());
    return out;
}

std::string Locale::FormatThousands(long long value) {
    std::string name = CurrentNumeric();
    std::string separator = FALLBACK_SEPARATOR;
    std::string grouping = FALLBACK_GROUPING;
    {
        std::lock_guard lock(s_localeMutex);
        if (locale_t handle = Cache().Get(LC_NUMERIC_MASK, name); handle != locale_t(0)) {
#ifdef __GLIBC__
            separator = nl_langinfo_l(THOUSEP, handle);
            grouping = nl_langinfo_l(GROUPING, handle);
#else
            // Other C libraries (emscripten's musl) carry no locale data: the fallback grouping stands.
            (void)handle;
#endif
        }
    }
    if (separator.empty())
        grouping.clear();
    return FormatGrouped(value, separator, grouping);
}

int Locale::Compare(std::string_view a, std::string_view b) {
    std::string name = Current();
    locale_t handle;
    {
        std::lock_guard lock(s_localeMutex);
        handle = Cache().Get(LC_COLLATE_MASK, name);
    }
    int result;
    if (handle != locale_t(0)) {
        // The handle stays open for the life of the process, so it may be used outside the lock.
        result = strcoll_l(std::string(a).c_str(), std::string(b).c_str(), handle);
    } else {
        result = a.compare(b); // char_traits<char> compares as unsigned char: byte order
    }
    return (result > 0) - (result < 0);
}

} // namespace Engine

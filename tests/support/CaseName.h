// The name a table-driven test's case goes by in the test list ("x exactly the tolerance above fails"
// becomes XExactlyTheToleranceAboveFails): its own words, so that a failure and `ctest -N` say which
// case, and a case added in the middle of a table renames nothing else.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace TestSupport {

// Letters and digits of the words, each word capitalised; a minus before a digit is written "Minus".
inline std::string CaseName(const char* words) {
    std::string out;
    bool wordStart = true;
    for (const char* p = words; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            out.push_back(wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c));
            wordStart = false;
        } else if (c == '-' && std::isdigit(static_cast<unsigned char>(p[1]))) {
            out += "Minus";
            wordStart = true;
        } else if (c != '.' || !std::isdigit(static_cast<unsigned char>(p[1]))) {
            wordStart = true; // a point inside a number ("0.999") joins its digits
        }
    }
    return out;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `name`.
struct CaseNamed {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};

} // namespace TestSupport

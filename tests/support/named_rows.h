#pragma once
// Tables of cases as named rows: a parameterised suite lists each of its rows by the row's own
// `name`, so ctest and every failure say which row it is.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace morvane::tests {

// The test name a row's `name` gives: its words joined, each begun in capitals, with all but
// ASCII letters and digits dropped ("a page not taken" -> "APageNotTaken").
inline std::string testNameOf(std::string_view name) {
    std::string out;
    bool wordStart = true;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80 && std::isalnum(c)) {
            out += wordStart ? static_cast<char>(std::toupper(c)) : ch;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that carry a `name`.
struct RowName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return testNameOf(info.param.name);
    }
};

} // namespace morvane::tests

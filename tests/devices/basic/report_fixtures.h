// Report pages against fixture files typed from the template's tables.
#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/xml_tree.h"
#include "tests/core/language_test_util.h"

namespace qv::test {

// The lines of tests/data/devices/<name>, in the code page of the page.
inline std::vector<std::string> FixtureLines(const std::string& name, CodePage cp) {
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/devices/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Utf8ToCp(cp, line));
    return lines;
}

inline void ExpectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    ASSERT_FALSE(expected.empty());
    for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        ASSERT_EQ(expected[i], actual[i]) << "line " << i + 1;
    }
    EXPECT_EQ(expected.size(), actual.size());
}

// The device sections of a Windows-1250 page, from the line `first` (UTF-8)
// to the footer's rule, against the fixture `name`, line by line.
inline void ExpectSectionsAsFixture(const std::vector<std::string>& lines, const std::string& first,
                                    const std::string& name) {
    const auto from = std::find(lines.begin(), lines.end(), Utf8ToCp(CodePage::Cp1250, first));
    const auto footer = std::find(from, lines.end(), "  <hr>");
    ASSERT_NE(lines.end(), from) << first;
    ASSERT_NE(lines.end(), footer);
    ExpectSameLines(FixtureLines(name, CodePage::Cp1250), std::vector<std::string>(from, footer));
}

// The configuration file `xml` as a loaded tree.
inline std::unique_ptr<VOrvXmlNode> ReportTree(const std::string& xml) {
    auto root = CreateXmlDocument("EEPROMmap");
    std::istringstream in(xml);
    std::string error;
    EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
    return root;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string page;
    for (const auto& l : lines) page += l + "\n";
    return page;
}

}  // namespace qv::test

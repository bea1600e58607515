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

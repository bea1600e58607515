// A settings report page as independent HTML tools read it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace qv::test {

// What tidy says of every page, and why the template has it so.
inline constexpr const char* kTidyAllowed[] = {
    // The template's tables only lay the values out; HTML 4 asks every table
    // for a summary.
    "<table> lacks \"summary\" attribute",
};

// What tidy says of a Windows-1250 page beyond what the template does on
// purpose; "tidy found errors" when it found any.
inline std::vector<std::string> TidyComplaints(const std::string& page) {
    TempDir dir;
    const std::string file = (dir.path() / "report.htm").string();
    std::ofstream(file, std::ios::binary) << page;
    int status = -1;
    // tidy reads UTF-8.
    std::istringstream messages(RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file + " | tidy -q -e -utf8 2>&1", &status));
    std::vector<std::string> complaints;
    if (status >= 2) complaints.push_back("tidy found errors");
    for (std::string line; std::getline(messages, line);) {
        bool allowed = false;
        for (const char* reason : kTidyAllowed) allowed = allowed || line.find(reason) != std::string::npos;
        if (!allowed) complaints.push_back(line);
    }
    return complaints;
}

}  // namespace qv::test

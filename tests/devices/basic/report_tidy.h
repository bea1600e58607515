// What tidy says of a settings report page, less what the page template
// does on purpose; for every test that checks a report.
#pragma once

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

// tidy's messages on the Windows-1250 page `file` that are not allowed,
// and whether tidy found errors (`errors`).
inline std::vector<std::string> TidyComplaints(const std::string& file, bool& errors) {
    int status = -1;
    // tidy reads UTF-8.
    std::istringstream messages(RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file + " | tidy -q -e -utf8 2>&1", &status));
    errors = status >= 2;
    std::vector<std::string> complaints;
    for (std::string line; std::getline(messages, line);) {
        bool allowed = false;
        for (const char* reason : kTidyAllowed) allowed = allowed || line.find(reason) != std::string::npos;
        if (!allowed) complaints.push_back(line);
    }
    return complaints;
}

}  // namespace qv::test

/*
 * Runs IniOverlay over a table of target and source line lists and checks both the merged target
 * and the reported change flag. Each OverlayCase is one parameterised instance. The test copies
 * the case's target, overlays the source using the case's overwrite flag and excluded section
 * patterns, then compares the result. PrintTo and the naming lambda make test names and failure
 * messages show the case's name.
 */
#include "core/ini_overlay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qv {
namespace {

using Lines = std::vector<std::string>;

// One overlay scenario: the starting target lines, the source lines merged into it, whether
// existing keys take the source line, the section-name patterns to skip, and the lines and change
// flag IniOverlay must produce.
struct OverlayCase {
    const char* name;
    Lines target;
    Lines source;
    bool overwrite;
    Lines excluded;
    Lines expected;
    bool changed;
};

// gtest finds this overload by argument lookup in this namespace when it prints a failing
// parameter. Printing only the name keeps messages short instead of dumping every line list.
void PrintTo(const OverlayCase& tc, std::ostream* os) { *os << tc.name; }

class IniOverlayCases : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(IniOverlayCases, Overlay) {
    const OverlayCase& tc = GetParam();
    // IniOverlay edits its first argument in place, so it works on a copy. The shared kTarget
    // constant and the case itself must stay untouched for the other instances.
    Lines target = tc.target;
    EXPECT_EQ(IniOverlay(target, tc.source, tc.overwrite, tc.excluded), tc.changed);
    EXPECT_EQ(target, tc.expected);
}

// Shared target. The two blank lines that end [Texts] let the cases show that new keys land before
// them, and the ";note" line shows that non-key lines keep their place.
const Lines kTarget = {"[Texts]", "Yes=\"Ano\"", ";note", "No=\"Ne\"", "", "", "[Form]", "Caption=\"Okno\""};

INSTANTIATE_TEST_SUITE_P(
    All, IniOverlayCases,
    ::testing::Values(
        OverlayCase{"NewSectionAfterNonBlankLine",
                    {"[A]", "k=1"},
                    {"[B]", "x=1", "", "y=2"},
                    false, {},
                    {"[A]", "k=1", "", "[B]", "x=1", "y=2"},
                    true},
        OverlayCase{"NewSectionAfterBlankLine",
                    {"[A]", "k=1", ""},
                    {"[B]", "x=1"},
                    false, {},
                    {"[A]", "k=1", "", "[B]", "x=1"},
                    true},
        // New keys go to the end of the section, before its trailing blank lines;
        // existing keys keep their target value.
        OverlayCase{"KeepAndAppend",
                    kTarget,
                    {"[Texts]", "Yes=\"Yes\"", "Cancel=\"Storno\"", "Help=\"?\""},
                    false, {},
                    {"[Texts]", "Yes=\"Ano\"", ";note", "No=\"Ne\"", "Cancel=\"Storno\"", "Help=\"?\"", "", "",
                     "[Form]", "Caption=\"Okno\""},
                    true},
        // With overwrite, existing keys take the source line and new keys go to
        // the beginning of the section.
        OverlayCase{"OverwriteAndPrepend",
                    kTarget,
                    {"[Texts]", "Yes=\"Yes\"", "Cancel=\"Storno\"", "[Form]", "Caption=\"Window\""},
                    true, {},
                    {"[Texts]", "Cancel=\"Storno\"", "Yes=\"Yes\"", ";note", "No=\"Ne\"", "", "", "[Form]",
                     "Caption=\"Window\""},
                    true},
        OverlayCase{"OverwriteWithSameLinesChangesNothing",
                    kTarget,
                    {"[Form]", "Caption=\"Okno\"", "[Texts]", ";note"},
                    true, {},
                    kTarget,
                    false},
        // Keys compare with case; a line without "=" is its own key; lines
        // before the first header are ignored; headers are found when indented.
        OverlayCase{"KeysAndHeaders",
                    {"  [A]  ", "k=1", "flag"},
                    {"k=top", " [A] ", "K=2", "flag", "k=3"},
                    false, {},
                    {"  [A]  ", "k=1", "flag", "K=2"},
                    true},
        OverlayCase{"ExcludedSectionsAreSkipped",
                    {"[Texts]", "a=1"},
                    {"[FormMain]", "x=1", "[Texts]", "b=2", "[Form?]", "y=1", "[Other]", "z=1"},
                    false, {"Form*", "Nothing"},
                    {"[Texts]", "a=1", "b=2", "", "[Other]", "z=1"},
                    true},
        OverlayCase{"SectionNamesCompareWithCase",
                    {"[texts]", "a=1"},
                    {"[Texts]", "a=1"},
                    false, {},
                    {"[texts]", "a=1", "", "[Texts]", "a=1"},
                    true},
        OverlayCase{"EmptySectionBodyGetsKeysAfterHeader",
                    {"[A]", "", "[B]", "x=1"},
                    {"[A]", "k=1", "[A]", "j=2"},
                    false, {},
                    {"[A]", "k=1", "j=2", "", "[B]", "x=1"},
                    true},
        OverlayCase{"EmptySource", kTarget, {}, true, {}, kTarget, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv

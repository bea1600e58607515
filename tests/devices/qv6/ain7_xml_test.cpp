// The multi-level analogue inputs in a configuration file: what is written,
// what a hand-made file loads, and xmllint's view of a round trip.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/format_settings.h"
#include "core/xml_tree.h"
#include "devices/qv6/ain7.h"
#include "tests/devices/qv6/ain7_image.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// The path may name a node several levels down, as in "TypeAndLin/Transformation".
VOrvXmlNode* Sub(VOrvXmlNode* node, const char* path) { return node->GetNode(path, false); }

// Replaces the children of an input's node as a file would.
void Fill(VOrvXmlNode* node, const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& children) {
    // The old children are cleared and then the new ones are added in the order given, so Child(k)
    // is the k-th entry of the list.
    node->Clear(false);
    for (const auto& [tag, attributes] : children) {
        VOrvXmlNode* child = node->AddChild(tag);
        for (const auto& [name, value] : attributes) child->SetAttributeStr(name, value);
    }
}

TEST(Ain7Xml, StatesAndTransitionsAreBroughtIntoLine) {
    test::Ain7Image rig(2);
    VOrvXmlNode* states = Sub(rig.inputs[0].node, "StatesEvents");
    ASSERT_NE(nullptr, states);
    // One Transition between low and mid is followed by two States. Only two states are kept, low
    // and mid, so that the states match the single transition.
    Fill(states, {{"State", {{"Name", "low"}}},
                  {"Transition", {{"level", "-5"}, {"hyst", "65531"}}},
                  {"State", {{"Name", "mid"}}},
                  {"State", {{"Name", "high"}}}});
    // Child(1) is the Transition. Its delays are hours, minutes and seconds on DelayLH and DelayHL
    // children.
    VOrvXmlNode* t = states->Child(1);
    VOrvXmlNode* up = t->AddChild("DelayLH");
    up->SetAttributeStr("H", "0");
    up->SetAttributeStr("M", "1");
    up->SetAttributeStr("S", "30");
    VOrvXmlNode* down = t->AddChild("DelayHL");
    // "x" does not read as a number, which is why the down delay is expected to stay 0.
    down->SetAttributeStr("H", "x");
    // More states than four keep the first four and three transitions.
    VOrvXmlNode* many = Sub(rig.inputs[1].node, "StatesEvents");
    Fill(many, {});
    // Six States and six Transitions alternate here.
    for (int i = 0; i < 6; ++i) {
        many->AddChild("State")->SetAttributeStr("Name", "s" + std::to_string(i));
        many->AddChild("Transition")->SetAttributeStr("level", std::to_string(i));
    }
    ASSERT_TRUE(rig.settings.DoOperation(OpLoadFromXml));

    EXPECT_EQ((std::vector<std::string>{"low", "mid"}), rig.tables->Names(0));
    ASSERT_EQ(1u, rig.tables->Transitions(0).size());
    const TAinTransition& got = rig.tables->Transitions(0)[0];
    // Both attributes give 0xFFFB, since -5 in 16-bit two's complement is 65531.
    EXPECT_EQ(0xFFFB, got.Level);  // signed and unsigned read the same
    EXPECT_EQ(0xFFFB, got.Hyst);
    EXPECT_EQ(0x3840, got.DelayUp);
    EXPECT_EQ(0, got.DelayDown);   // an invalid delay stays 0
    // The count field follows the number of states kept, not the number written in the file.
    EXPECT_EQ(2, rig.inputs[0].count->GetValue());
    EXPECT_EQ(4u, rig.tables->Names(1).size());
    EXPECT_EQ(3u, rig.tables->Transitions(1).size());
    EXPECT_EQ(4, rig.inputs[1].count->GetValue());
}

TEST(Ain7Xml, LinearisationIsExtendedAndItsEndsFixed) {
    test::Ain7Image rig(3);
    Fill(Sub(rig.inputs[0].node, "TypeAndLin/Transformation"), {{"trans", {{"orig", "100"}, {"fixed", "-7"}}}});
    // The expectations show these points: "TRANS" is read and "other" is skipped. The first and
    // last points have their orig set to 0x8000 and 0x7FFF, and "-2" and "abc" give the middle
    // point {0xFFFE, 0}.
    Fill(Sub(rig.inputs[1].node, "TypeAndLin/Transformation"),
         {{"trans", {{"orig", "5"}, {"fixed", "1"}}},
          {"other", {{"orig", "9"}}},
          {"TRANS", {{"orig", "-2"}, {"fixed", "abc"}}},
          {"trans", {{"orig", "7"}, {"fixed", "65535"}}}});
    Fill(Sub(rig.inputs[2].node, "TypeAndLin/Transformation"), {});
    ASSERT_TRUE(rig.settings.DoOperation(OpLoadFromXml));
    // A single point becomes the low end with fixed -7, which is 0xFFF9, and a high end of
    // {0x7FFF, 0x7FFF} is added after it.
    EXPECT_EQ((std::vector<TAinPoint>{{0x8000, 0xFFF9}, {0x7FFF, 0x7FFF}}), rig.tables->Points(0));
    EXPECT_EQ((std::vector<TAinPoint>{{0x8000, 1}, {0xFFFE, 0}, {0x7FFF, 0xFFFF}}), rig.tables->Points(1));
    EXPECT_EQ((std::vector<TAinPoint>{kAinLowPoint, kAinHighPoint}), rig.tables->Points(2));
}

TEST(Ain7Xml, ReaderAttributesAndUnknownKinds) {
    ScopedFormatSettings keep;
    // The attributes written for readers use the decimal separator in force, so it is set to a
    // comma to match the expected texts.
    FormatSettings().DecimalSeparator = ',';
    test::Ain7Image rig(2);
    rig.inputs[0].kind->LoadValue(1);
    rig.inputs[0].format->LoadValue(2);
    rig.inputs[0].prefix->LoadBytes("T");
    rig.inputs[0].postfix->LoadBytes("l");
    rig.inputs[1].kind->LoadValue(7);
    rig.settings.RequestCommit();
    rig.settings.Refresh();
    const std::string file = rig.SaveXml();
    // Kind 1's top raw value, 0x7FFF, reads as 20,0 mA. The fixed text wraps the user value 327,67
    // in prefix "T" and postfix "l".
    EXPECT_NE(std::string::npos, file.find("x-orig=\"20,0 mA\"")) << file;
    EXPECT_NE(std::string::npos, file.find("x-fixed=\"T 327,67 l\"")) << file;
    EXPECT_NE(std::string::npos, file.find("x-Count=\"1\"")) << file;
    VOrvXmlNode* second = Sub(rig.inputs[1].node, "TypeAndLin/Transformation");
    // Kind 7 has no conversion, so each x-orig attribute is empty.
    for (std::size_t k = 0; k < second->ChildCount(); ++k) {
        EXPECT_EQ("", second->Child(static_cast<ptrdiff_t>(k))->GetAttributeStr("x-orig"));
    }
    // Kind 7 comes back as it was.
    test::Ain7Image other(2);
    ASSERT_TRUE(other.LoadXml(file));
    EXPECT_EQ(7, other.inputs[1].kind->GetValue());
    EXPECT_EQ(1, other.inputs[0].kind->GetValue());
    EXPECT_EQ(rig.Model(), other.Model());
}

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST(Ain7Xml, SaveLoadSaveIsTheSameForXmllint) {
    test::Ain7Image rig(3);
    // The names carry a byte above 0x7F, a '<' and double quotes, which must all be escaped or
    // encoded for the file to stay well formed.
    rig.SetNames(0, {"n\xEDzko", "a<b", "\"x\""});
    rig.tables->Transitions(0) = {{0xFFFF, 1, 0x3840, 16}, {300, 0, 0, 0x3840}};
    rig.tables->Points(0) = {{0x8000, 0}, {0x1000, 0x8000}, {0x7FFF, 1}};
    rig.inputs[0].format->LoadValue(0x6A);
    rig.inputs[2].name->LoadBytes("tank");
    rig.settings.RequestCommit();
    rig.settings.Refresh();
    test::TempDir dir;
    const auto file = dir / "a.xml", again = dir / "b.xml";
    const std::string first = rig.SaveXml();
    { std::ofstream(file) << first; }
    int status = -1;
    // With --noout, xmllint only parses the file, and a zero exit status means the file is well
    // formed.
    test::RunTool("xmllint --noout " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(0, status);
    test::Ain7Image other(3);
    ASSERT_TRUE(other.LoadXml(first));
    EXPECT_EQ(rig.Model(), other.Model());
    { std::ofstream(again) << other.SaveXml(); }
    // Comparing canonical forms ignores differences of formatting or attribute order between the
    // two saves.
    EXPECT_EQ(test::RunTool("xmllint --c14n " + Quote(file)), test::RunTool("xmllint --c14n " + Quote(again)));
}

}  // namespace
}  // namespace qv

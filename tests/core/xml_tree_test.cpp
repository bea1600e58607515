#include "core/xml_tree.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "core/codepage.h"
#include "core/error.h"
#include "core/utf8.h"
#include "tests/debug_alerts.h"
#include "tests/test_util.h"

namespace qv {
namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

std::string Save(const VOrvXmlNode& node) {
    std::ostringstream out;
    node.SaveToStream(out);
    return out.str();
}

bool Load(VOrvXmlNode& node, const std::string& text, XmlLoadMode mode, std::string* error = nullptr,
          XmlLoadPlace* place = nullptr) {
    std::istringstream in(text);
    return node.LoadFromStreamEx(in, mode, error, place);
}

// Lines joined by CR LF, as the writer ends them.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

int XmlLint(const std::filesystem::path& file, std::string* output = nullptr) {
    int status = -1;
    const std::string out = test::RunTool("xmllint --noout '" + file.string() + "' 2>&1", &status);
    if (output) *output = out;
    return status;
}

std::string DataFile(const std::string& name) {
    return test::ReadFile(std::string(QV_TEST_DATA_DIR) + "/xml/" + name);
}

// --- writing ------------------------------------------------------------------

TEST(XmlTreeWrite, NewDocumentIsWrittenByteForByte) {
    auto doc = CreateXmlDocument("EEPROMmap");
    doc->AddChild("information")->SetText("12");
    EXPECT_EQ(Save(*doc), DataFile("example.xml"));
}

TEST(XmlTreeWrite, EachKindOfNodeHasItsForm) {
    auto doc = CreateXmlDocument("root");
    doc->SetHasBom(true);
    doc->AddChild("empty x=\"1\"");
    doc->AddChild("!-- a note --");
    doc->AddChild("broken")->SetText("a\r\nb");
    doc->AddChild("padded")->SetText(" lead and trail  ");
    VOrvXmlNode* mixed = doc->AddChild("mixed");
    mixed->SetText("words");
    mixed->AddChild("inner");

    const std::string expected =
        "\xEF\xBB\xBF" + kDecl +
        Lines({"<root>",
               "  <empty x=\"1\"/>",
               "  <!-- a note -->",
               "  <broken>a&#013;&#010;b</broken>",
               "  <padded>&#032;lead and trail&#032;&#032;</padded>",
               "  <mixed>",
               "  words    <inner/>",
               "  </mixed>",
               "</root>"});
    const std::string written = Save(*doc);
    EXPECT_EQ(written, expected);

    // Read back, every text is what was set and the file comes out the same.
    auto copy = CreateXmlNode("");
    ASSERT_TRUE(Load(*copy, written, XmlLoadMode::Replace));
    EXPECT_EQ(Save(*copy), written);
    EXPECT_EQ(copy->GetNode("broken")->GetText(), "a\r\nb");
    EXPECT_EQ(copy->GetNode("padded")->GetText(), " lead and trail  ");
    EXPECT_EQ(copy->GetNode("mixed")->GetText(), "words");
    EXPECT_TRUE(copy->HasBom());

    // Without a declaration there is neither the line nor the byte order mark;
    // a node whose children were all deleted keeps its two lines.
    auto bare = CreateXmlNode("bare");
    bare->SetHasBom(true);
    EXPECT_EQ(Save(*bare), "<bare/>\r\n");
    bare->AddChild("gone");
    bare->DeleteChild(0);
    EXPECT_EQ(Save(*bare), "<bare>\r\n</bare>\r\n");
}

// A text set raw (as a file writes it) that the reader would take otherwise:
// "<" opens a tag, line breaks are dropped, blanks and control characters
// at the ends are trimmed. The writer writes them as references, so that
// the text reads back as it was set and the file keeps its elements.
TEST(XmlTreeWrite, ARawTextReadsBackAsItWasSet) {
    const std::string raws[] = {"a<b", "two\r\nlines", "\ttab first", "last\x01", "  both ends\t ", "&amp; &#065;"};
    for (const std::string& raw : raws) {
        SCOPED_TRACE(raw);
        auto doc = CreateXmlDocument("r");
        doc->AddChild("t")->SetRawText(raw);
        doc->AddChild("u")->SetText("after");
        const std::string saved = Save(*doc);
        auto again = CreateXmlNode("");
        std::string error;
        ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Replace, &error)) << error << "\n" << saved;
        ASSERT_EQ(again->ChildCount(), 2u) << saved;
        EXPECT_EQ(again->Child(0)->GetText(), doc->Child(0)->GetText());
        EXPECT_EQ(again->Child(1)->GetText(), "after");
        EXPECT_EQ(Save(*again), saved);
    }
}

// A configuration-like tree with attributes and texts full of characters
// that must be escaped, Windows-1250 letters and blanks at the ends.
struct TreeMaker {
    std::mt19937 rng{2024};
    bool values = true;
    bool controls = false;
    int id = 0;
    int top = 30;  // children of the root

    std::string Text() {
        static const std::string pieces[] = {"a&b", "<tag>", "\"q\"", "it's", " edge ", "\t", "\r\n",
                                             "\xE8\xF8\xBE", "\x80", "x>y", "&amp;", "  ", "\xA0"};
        std::string s;
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
        if (controls) s += static_cast<char>(1 + rng() % 8);
        return s;
    }

    static std::u16string Wide(const std::string& cp1250) {
        std::u16string out;
        for (const char32_t c : DecodeCodePage(CodePage::Cp1250, cp1250)) out.push_back(static_cast<char16_t>(c));
        return out;
    }

    // Draws the same random numbers with and without values, so that the
    // skeleton has the shape of the full tree.
    void Fill(VOrvXmlNode& node, int depth) {
        const int children = depth == 0 ? top : static_cast<int>(rng() % 7);
        node.SetKeyAttribute("id");
        for (int i = 0; i < children; ++i) {
            const std::string name = depth < 3 ? "group" : "value";
            VOrvXmlNode* child = node.AddChild(name);
            child->SetAttribute("id", std::u16string(1, static_cast<char16_t>(u'0' + i)));
            const std::string attribute = Text(), text = Text();
            const bool hasText = rng() % 2;
            if (values) {
                child->SetAttribute("name", Wide(attribute));
                if (hasText) child->SetText(text);
            }
            if (rng() % 9 == 0) node.AddChild("!-- c" + std::to_string(++id) + " --");
            if (depth < 4) Fill(*child, depth + 1);
        }
    }

    std::unique_ptr<VOrvXmlNode> Make() {
        rng.seed(2024);
        id = 0;
        auto doc = CreateXmlDocument("EEPROMmap");
        Fill(*doc, 0);
        return doc;
    }
};

size_t CountNodes(const VOrvXmlNode& n) {
    size_t count = 1;
    for (size_t i = 0; i < n.ChildCount(); ++i) count += CountNodes(*n.Child(static_cast<ptrdiff_t>(i)));
    return count;
}

TEST(XmlTreeWrite, LargeTreeSurvivesSaveLoadSaveAndIsWellFormed) {
    TreeMaker maker;
    auto doc = maker.Make();
    ASSERT_GT(CountNodes(*doc), 2000u);
    test::TempDir dir;
    const auto file = dir / "config.xml";
    ASSERT_TRUE(doc->SaveToFile(file));
    const std::string written = test::ReadFile(file);
    EXPECT_EQ(written, Save(*doc));
    std::string lint;
    EXPECT_EQ(XmlLint(file, &lint), 0) << lint;

    // Replace mode rebuilds the same tree.
    auto copy = CreateXmlNode("");
    ASSERT_TRUE(Load(*copy, written, XmlLoadMode::Replace));
    EXPECT_TRUE(Save(*copy) == written);

    // Merging into the bare skeleton, as the program loads a configuration,
    // gives the same file too.
    maker.values = false;
    auto skeleton = maker.Make();
    // A file cut short changes nothing, however much was read before.
    const std::string empty = Save(*skeleton);
    EXPECT_FALSE(Load(*skeleton, written.substr(0, written.size() - 20), XmlLoadMode::Merge));
    EXPECT_TRUE(Save(*skeleton) == empty);
    std::string error;
    ASSERT_TRUE(Load(*skeleton, written, XmlLoadMode::Merge, &error)) << error;
    EXPECT_TRUE(Save(*skeleton) == written);
}

TEST(XmlTreeWrite, ControlCharactersSurviveTheRoundTrip) {
    TreeMaker maker;
    maker.controls = true;
    auto doc = maker.Make();
    const std::string written = Save(*doc);
    auto copy = CreateXmlNode("");
    ASSERT_TRUE(Load(*copy, written, XmlLoadMode::Replace));
    EXPECT_TRUE(Save(*copy) == written);
}

// --- reading --------------------------------------------------------------------

// A tree the way the program builds it before loading a configuration.
std::unique_ptr<VOrvXmlNode> BuildConfig(int padding) {
    auto doc = CreateXmlDocument("EEPROMmap");
    doc->AddChild("information")->SetText("12");
    VOrvXmlNode* list = doc->AddChild("list");
    list->SetKeyAttribute("ID");
    list->AddChild("item id=\"1\"");
    list->AddChild("item id=\"2\"");
    list->AddChild("item");
    list->AddChild("item id=\"3\"");
    VOrvXmlNode* plain = doc->AddChild("plain");
    plain->AddChild("v");
    plain->AddChild("v");
    doc->AddChild("blank")->SetText("old");
    // Many other children make the reader look children up through its index.
    for (int i = 0; i < padding; ++i) {
        list->AddChild("pad");
        plain->AddChild("pad");
    }
    return doc;
}

class XmlTreeMerge : public ::testing::TestWithParam<int> {};

TEST_P(XmlTreeMerge, MatchesByNameAndKeyAndSkipsTheRest) {
    auto doc = BuildConfig(GetParam());
    const std::string file = kDecl + Lines({
        "<eeprommap>",  // the root's name may differ in case
        "  <list>",
        "    <item id=\"2\">two</item>",
        "    <item id=\"1\">one</item>",
        "    <item id=\"9\">lost</item>",
        "    <item>none</item>",
        "    <unknown a=\"1\"><deep>x<!-- a comment --><deeper/></deep></unknown>",
        "    <item id=\"\">empty</item>",
        "    <item id=\"3\">gone</item>",
        "  </list>",
        "  <plain><v>first</v><v>second</v></plain>",
        "  <blank/>",
        "</eeprommap>",
    });
    std::string error;
    ASSERT_TRUE(Load(*doc, file, XmlLoadMode::Merge, &error)) << error;
    VOrvXmlNode* list = doc->GetNode("list");
    EXPECT_EQ(list->Child(0)->GetText(), "one");
    EXPECT_EQ(list->Child(1)->GetText(), "two");
    // An item without the key goes to the first item lacking it.
    EXPECT_EQ(list->Child(2)->GetText(), "none");
    // An empty key matches nothing; the last item keeps its key and is
    // found by it.
    EXPECT_EQ(list->Child(3)->GetText(), "gone");
    EXPECT_EQ(list->Child(3)->TagText(), "item id=\"3\"");
    EXPECT_EQ(doc->GetNode("information")->GetText(), "12");
    // Without a key attribute both go to the first child of that name.
    EXPECT_EQ(doc->GetNode("plain")->Child(0)->GetText(), "second");
    EXPECT_EQ(doc->GetNode("plain")->Child(1)->GetText(), "");
    // An empty element written as <blank/> is found, and its text emptied.
    EXPECT_EQ(doc->GetNode("blank")->GetText(), "");
    EXPECT_EQ(list->ChildCount(), 4u + static_cast<size_t>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(FewAndManyChildren, XmlTreeMerge, ::testing::Values(0, 20));

// Merging many siblings goes through an index; it must find exactly what
// FindChild finds, also while keys repeat; a merge never applies the key.
TEST(XmlTreeRead, IndexedMergeAgreesWithFindChild) {
    std::mt19937 rng(5);
    struct Attrs {
        std::string text;                                       // as written after the name
        std::vector<std::pair<std::string, std::string>> list;  // name and written value
    };
    // Tree children rarely have an empty key, so that files with one often
    // fall back to the last child, which may lack the key until then.
    const auto key = [&](bool inTree) -> Attrs {
        const std::string a = "\"" + std::to_string(rng() % 40) + "\"", b = "\"" + std::to_string(rng() % 40) + "\"";
        switch (rng() % 11) {
        case 0: return {"", {}};  // lacks the key
        case 1: return {" y=" + a, {{"y", a}}};
        case 2: if (!inTree) return {" id=\"\"", {{"id", "\"\""}}}; [[fallthrough]];
        case 3: if (!inTree) return {" id", {{"id", ""}}}; [[fallthrough]];
        case 4: return {" z=" + b + " id=" + a, {{"z", b}, {"id", a}}};  // (a repeated attribute fails the load)
        case 5: if (inTree) return {" x id=" + a, {{"x id", a}}}; [[fallthrough]];
        case 6: return {"\tid=" + a, {{"id", a}}};     // a tab separates like a blank
        default: return {" id=" + a, {{"id", a}}};
        }
    };
    const char* names[] = {"item", "ITEM", "other"};
    for (int round = 0; round < 100; ++round) {
        auto loaded = CreateXmlDocument("r");
        auto expected = CreateXmlDocument("r");
        for (VOrvXmlNode* list : {loaded->AddChild("list"), expected->AddChild("list")}) list->SetKeyAttribute("id");
        for (int i = 0; i < 60; ++i) {
            const std::string tag = std::string(i % 5 ? "item" : "other") + key(true).text;
            loaded->Child(0)->AddChild(tag);
            expected->Child(0)->AddChild(tag);
        }
        std::string file = kDecl + "<r><list>";
        for (int i = 0; i < 120; ++i) {
            const std::string name = names[rng() % 3], text = "t" + std::to_string(i);
            const Attrs attrs = key(false);
            file += "<" + name + attrs.text + ">" + text + "</" + name + ">";
            // What the merge must do, through FindChild.
            VOrvXmlNode* target = expected->Child(0)->FindChild(name + attrs.text);
            if (!target) continue;
            if (target->TagText() == target->Name()) {
                const size_t from = attrs.text.find_first_not_of(" \t");
                if (from != std::string::npos) target->ReplaceTagText(" " + attrs.text.substr(from), target->TagText().size() + 1, 0);
            } else {
                for (const auto& [attr, written] : attrs.list)
                    if (attr != "id") target->SetAttributeRaw(attr, written);
            }
            target->SetRawText(text);
        }
        file += "</list></r>";
        std::string error;
        ASSERT_TRUE(Load(*loaded, file, XmlLoadMode::Merge, &error)) << error;
        ASSERT_EQ(Save(*loaded), Save(*expected)) << "round " << round;
    }
}

TEST(XmlTreeRead, MergeAppliesAttributesAndReplacesFlaggedSubtrees) {
    auto doc = CreateXmlDocument("r");
    VOrvXmlNode* v = doc->AddChild("v a=\"1\" b=\"2\"");
    VOrvXmlNode* w = doc->AddChild("w");
    VOrvXmlNode* rebuilt = doc->AddChild("rebuilt keep=\"yes\"");
    rebuilt->SetReplaceOnLoad(true);
    rebuilt->AddChild("old");
    const std::string file = kDecl + Lines({
        "<r>",
        "  <v b=\"3\" c=4 d=\"5\">text</v>",
        "  <w   x=\"1\"  y=\"2\"/>",
        "  <REBUILT from=\"file\"><new n=\"1\">t</new><!-- kept --></REBUILT>",
        "</r>",
    });
    std::string error;
    ASSERT_TRUE(Load(*doc, file, XmlLoadMode::Merge, &error)) << error;
    EXPECT_EQ(v->TagText(), "v a=\"1\" b=\"3\" c=4 d=\"5\"");
    EXPECT_EQ(w->TagText(), "w x=\"1\"  y=\"2\"");
    EXPECT_EQ(rebuilt->TagText(), "REBUILT keep=\"yes\" from=\"file\"");
    ASSERT_EQ(rebuilt->ChildCount(), 2u);
    EXPECT_EQ(rebuilt->Child(0)->TagText(), "new n=\"1\"");
    EXPECT_EQ(rebuilt->Child(0)->GetText(), "t");
    EXPECT_EQ(rebuilt->Child(1)->TagText(), "!-- kept --");
}

TEST(XmlTreeRead, RootOfAnotherNameChangesNothing) {
    auto doc = BuildConfig(0);
    const std::string before = Save(*doc);
    ASSERT_TRUE(Load(*doc, kDecl + "<other><information>99</information></other>", XmlLoadMode::Merge));
    EXPECT_EQ(Save(*doc), before);
}

TEST(XmlTreeRead, ReplaceKeepsCommentsIncludingThoseWithMarkup) {
    const std::string file = kDecl + Lines({
        "<!-- before the root: a > b -->",
        "<r>",
        "  <!-- inside: <x y=\"1\"> -->",
        "  <a>1</a>",
        "</r>",
    });
    auto doc = CreateXmlNode("");
    ASSERT_TRUE(Load(*doc, file, XmlLoadMode::Replace));
    EXPECT_EQ(Save(*doc), file);
    // xmllint agrees the comments are intact.
    test::TempDir dir;
    ASSERT_TRUE(doc->SaveToFile(dir / "c.xml"));
    EXPECT_EQ(XmlLint(dir / "c.xml"), 0);
}

TEST(XmlTreeRead, FileOfAnEarlierVersionIsWrittenBackWellFormed) {
    auto doc = CreateXmlDocument("EEPROMmap");
    doc->AddChild("information");
    doc->AddChild("configuration")->AddChild("General")->AddChild("InitStrings");
    std::string error;
    ASSERT_TRUE(Load(*doc, DataFile("earlier_version.xml"), XmlLoadMode::Merge, &error)) << error;
    EXPECT_EQ(doc->GetNode("configuration/General/InitStrings")->GetText(), "AT&F\r");
    test::TempDir dir;
    ASSERT_TRUE(doc->SaveToFile(dir / "c.xml"));
    const std::string written = test::ReadFile(dir / "c.xml");
    // The byte order mark and the comment stay; the declaration takes the
    // order that XML parsers accept.
    const std::string head = "\xEF\xBB\xBF" + kDecl + "<!-- saved by an earlier version -->\r\n";
    EXPECT_EQ(written.substr(0, head.size()), head);
    std::string lint;
    EXPECT_EQ(XmlLint(dir / "c.xml", &lint), 0) << lint;
}

TEST(XmlTreeRead, ReorderedDeclarationKeepsItsClosingMark) {
    // An encoding whose value runs to the end of the declaration (a doubled
    // quote continues it) moved the "?" along with it, and the saved file
    // no longer opened.
    const std::string file = "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8=\"\"?>\r\n<r>t</r>\r\n";
    auto doc = CreateXmlNode("");
    std::string error;
    ASSERT_TRUE(Load(*doc, file, XmlLoadMode::Replace, &error)) << error;
    const std::string saved = Save(*doc);
    EXPECT_EQ(saved.substr(0, saved.find('>') + 1),
              "<?xml version=\"1.0\" encoding=\"UTF-8=\"\" standalone=\"yes\"?>");
    auto again = CreateXmlNode("");
    ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Replace, &error)) << error;
    EXPECT_EQ(Save(*again), saved);
}

TEST(XmlTreeRead, ADeclarationWithAStrayQuoteIsKeptAsRead) {
    const std::string declarations[] = {
        // The quote after "=" opens no value of its own; moving "encoding"
        // in front of "standalone" left it open, and the saved file ended
        // inside its declaration.
        "<?xml version=\"1.0\" standalone=\"yes\" \n=\"\n encoding=\"UTF-8\"?>",
        // The reader pairs the quotes otherwise than the lookup does; once
        // moved, the declaration ended elsewhere and the file no longer
        // opened (found by the fuzz targets).
        "<?xmlstandalone=\"\"e==\"\nencoding=\"?>",
        "<?xmlstandalone=\"\"\"=\"encoding=\"?>",
    };
    for (const std::string& declaration : declarations) {
        SCOPED_TRACE(declaration);
        const std::string file = declaration + "\r\n<r>t</r>\r\n";
        auto doc = CreateXmlNode("");
        std::string error;
        ASSERT_TRUE(Load(*doc, file, XmlLoadMode::Replace, &error)) << error;
        const std::string saved = Save(*doc);
        EXPECT_EQ(saved.substr(0, declaration.size()), declaration);
        auto again = CreateXmlNode("");
        ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Replace, &error)) << error;
        EXPECT_EQ(Save(*again), saved);
    }
}

// An empty-element tag merged into a root with a child: the root keeps its
// tag as written, and is written back with the child, so that what stood
// before its "/" must not close it then.
TEST(XmlTreeRead, EmptyElementTagIsTrimmedBeforeItsSlash) {
    const struct {
        const char* what;
        std::string tag;
    } cases[] = {
        // Control characters before the "/" were kept, written in a start
        // tag and trimmed by the next reading.
        {"control characters", std::string("<EEPROMmap a=,, b\x01\0\x01/>", 22)},
        // (A "/" after the last value, kept, closed the root: such a tag is
        // refused now, see ASlashStandsOnlyLastInAStartTag.)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = CreateXmlDocument("EEPROMmap");
        doc->AddChild("information");
        std::string error;
        ASSERT_TRUE(Load(*doc, kDecl + c.tag + "\r\n", XmlLoadMode::Merge, &error)) << error;
        const std::string saved = Save(*doc);
        auto again = CreateXmlNode("");
        ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Replace, &error)) << error;
        EXPECT_EQ(again->ChildCount(), 1u);
        EXPECT_EQ(Save(*again), saved);
    }
}

// The "/" of an empty-element tag ends an unquoted value that runs to it;
// a value that runs to the end of another start tag still fails.
TEST(XmlTreeRead, AnUnquotedValueMayEndAnEmptyElementTag) {
    struct Case {
        const char* tag;
        bool loads;
    };
    const Case cases[] = {
        {"<e v=abc/>", true},
        {"<e v=abc />", true},
        {"<e v=abc x=\"1\"/>", true},
        {"<e x=\"1\" v=abc/>", true},
        {"<e v=abc></e>", false},
        {"<e x=\"1\" v=abc></e>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto doc = CreateXmlNode("");
        std::string error;
        ASSERT_EQ(Load(*doc, kDecl + "<r>" + c.tag + "</r>", XmlLoadMode::Replace, &error), c.loads) << error;
        if (!c.loads) {
            EXPECT_NE(error.find("(line "), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(doc->Child(0)->GetAttribute("v"), u"abc");
    }

    // Merged into elements the tree writes with content, the value is
    // written so that it reads back as it was.
    auto doc = CreateXmlDocument("EEPROMmap");
    doc->AddChild("information")->SetText("12");
    doc->AddChild("general")->AddChild("name");
    std::string error;
    ASSERT_TRUE(Load(*doc, kDecl + "<EEPROMmap v=\xE1\xE8/>", XmlLoadMode::Merge, &error)) << error;
    ASSERT_TRUE(Load(*doc, kDecl + "<EEPROMmap><information w=a/><general x=1 y=z/></EEPROMmap>", XmlLoadMode::Merge,
                     &error))
        << error;
    doc->GetNode("information")->SetText("12");
    const std::string saved = Save(*doc);
    EXPECT_NE(saved.find("<EEPROMmap v=\"\xC3\xA1\xC4\x8D\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<general x=1 y=\"z\">"), std::string::npos) << saved;
    auto again = CreateXmlNode("");
    ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Replace, &error)) << error;
    EXPECT_EQ(again->GetAttribute("v"), doc->GetAttribute("v"));
    EXPECT_EQ(Save(*again), saved);
}

// A "/" stands in a start tag only last, before ">". A tag that held one
// between its attributes loaded; once an edit removed what followed it (a
// number's exact value its text stands for) the program wrote the tag closed
// with its content after it, and refused its own file, or, on the root
// element, lost the content without a word. "<a//>" loaded as an element
// named "a/", written back as "<a/>x</a/>" once it had content. Such files
// are refused with the line and byte of the tag, in either mode and also
// in an element a merge skips, and the tree stays as it was.
TEST(XmlTreeRead, ASlashStandsOnlyLastInAStartTag) {
    const auto build = [] {
        auto doc = CreateXmlDocument("EEPROMmap");
        doc->AddChild("information")->SetText("12");
        doc->AddChild("SMSSendAttempts")->SetText("3");
        doc->AddChild("a");
        return doc;
    };
    const struct {
        const char* what;
        std::string body;  // the file after its declaration
        std::string tag;   // the tag refused
    } refused[] = {
        {"between attributes", "<EEPROMmap>\r\n  <SMSSendAttempts a=\"1\"/x-value=\"0\">0</SMSSendAttempts>\r\n</EEPROMmap>",
         "<SMSSendAttempts a=\"1\"/x-value=\"0\">"},
        {"between the root's attributes",
         "<EEPROMmap a=\"1\"/x-value=\"0\">\r\n  <information>12</information>\r\n</EEPROMmap>",
         "<EEPROMmap a=\"1\"/x-value=\"0\">"},
        {"doubled", "<EEPROMmap>\r\n  <a//>\r\n</EEPROMmap>", "<a//>"},
        {"inside a name", "<EEPROMmap>\r\n  <a/b>x</a/b>\r\n</EEPROMmap>", "<a/b>"},
        {"doubled after a quoted value", "<EEPROMmap a=\"x\"//>", "<EEPROMmap a=\"x\"//>"},
        {"doubled after an unquoted value", "<EEPROMmap a=x//>", "<EEPROMmap a=x//>"},
        {"after an unquoted value", "<EEPROMmap>\r\n  <a x=1/y=\"2\"/>\r\n</EEPROMmap>", "<a x=1/y=\"2\"/>"},
        {"after a bare name", "<EEPROMmap>\r\n  <a x/ y=\"2\"/>\r\n</EEPROMmap>", "<a x/ y=\"2\"/>"},
        {"in an element the merge skips",
         "<EEPROMmap>\r\n  <unknown>\r\n    <b c=\"1\"/d=\"2\"/>\r\n  </unknown>\r\n</EEPROMmap>", "<b c=\"1\"/d=\"2\"/>"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const std::string file = kDecl + c.body + "\r\n";
        const size_t end = file.find(c.tag) + c.tag.size();
        const auto line = static_cast<std::size_t>(std::count(file.begin(), file.begin() + end, '\n') + 1);
        const std::string where = "(line " + std::to_string(line) + ", byte " + std::to_string(end) + ")";
        for (const XmlLoadMode mode : {XmlLoadMode::Merge, XmlLoadMode::Replace}) {
            auto doc = build();
            const std::string before = Save(*doc);
            std::string error;
            XmlLoadPlace place;
            EXPECT_FALSE(Load(*doc, file, mode, &error, &place));
            EXPECT_NE(error.find(where), std::string::npos) << error << " " << where;
            EXPECT_EQ(place.Line, line);
            EXPECT_EQ(place.Byte, end);
            EXPECT_EQ(Save(*doc), before);
        }
    }

    // A "/" inside a quoted value, or last, closing the element.
    const std::string loads[] = {"<a x=\"a/b\">t</a>", "<a x=\"1\"/>", "<a x=\"1\" />", "<a x=1/>", "<a\r\n/>"};
    for (const std::string& tag : loads) {
        SCOPED_TRACE(tag);
        auto doc = build();
        std::string error;
        ASSERT_TRUE(Load(*doc, kDecl + "<EEPROMmap>" + tag + "</EEPROMmap>", XmlLoadMode::Merge, &error)) << error;
        VOrvXmlNode* a = doc->GetNode("a");
        a->SetText("content");
        a->RemoveAttribute("x");
        const std::string saved = Save(*doc);
        auto again = build();
        ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Merge, &error)) << error << "\n" << saved;
        EXPECT_EQ(again->GetNode("a")->GetText(), "content");
        EXPECT_EQ(Save(*again), saved);
    }
}

// A keyed list as a device configuration keeps it: a tag is read one way for
// finding its element and for applying its attributes, a key that cannot
// match matches nothing, and no merge gives an element another's key.
class XmlTreeKeyedMerge : public ::testing::TestWithParam<int> {};

TEST_P(XmlTreeKeyedMerge, EveryInputKeepsItsOwnName) {
    const auto build = [&] {
        auto doc = CreateXmlDocument("EEPROMmap");
        VOrvXmlNode* inputs = doc->AddChild("DigitalInputs");
        inputs->SetKeyAttribute("name");
        for (int i = 1; i <= 8; ++i) inputs->AddChild("DigitalInput name=\"" + std::to_string(i) + "\"")->SetText("old");
        for (int i = 0; i < GetParam(); ++i) inputs->AddChild("pad");
        return doc;
    };
    struct Case {
        const char* what;
        std::string tag;
        int lands;  // the input that takes the text, 0 none, -1 the load fails
    };
    const Case cases[] = {
        {"a tab before the '='", "DigitalInput name\t=\"2\"", 2},
        // A control character would be dropped by one reading and kept by
        // another: the name is refused.
        {"a NUL before the '='", std::string("DigitalInput name\0=\"2\"", 22), -1},
        {"a control character before the name", "DigitalInput \x01name=\"2\"", -1},
        {"a key that is not UTF-8", "DigitalInput name=\"2\xF8\"", 0},
        {"an empty key", "DigitalInput name=\"\"", 0},
        {"a bare key", "DigitalInput name", 0},
        {"a key without its value", "DigitalInput name= 2\"", -1},
        // A second key would be read as the first and saved as another.
        {"the key twice", "DigitalInput name=\"2\" name=\"8\"", -1},
        {"the key twice in two cases", "DigitalInput name=\"2\" NAME=\"8\"", -1},
        {"another attribute twice", "DigitalInput x=\"1\" name=\"2\" x=\"1\"", -1},
        {"no key", "DigitalInput other=\"1\"", 8},
        // A name without "=" is bare: the key follows it.
        {"a bare name before the key", "DigitalInput x name=\"5\"", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = build();
        const std::string before = Save(*doc);
        std::string error;
        const std::string file = kDecl + "<EEPROMmap><DigitalInputs><" + c.tag + ">new</DigitalInput></DigitalInputs></EEPROMmap>";
        const bool loaded = Load(*doc, file, XmlLoadMode::Merge, &error);
        ASSERT_EQ(loaded, c.lands >= 0) << error;
        if (!loaded) {
            EXPECT_NE(error.find("(line 2, byte "), std::string::npos) << error;
            EXPECT_EQ(Save(*doc), before);
            continue;
        }
        VOrvXmlNode* inputs = doc->GetNode("DigitalInputs");
        for (int i = 1; i <= 8; ++i) {
            VOrvXmlNode* input = inputs->Child(i - 1);
            EXPECT_EQ(input->GetAttribute("name"), Utf8ToWide(std::to_string(i)));
            EXPECT_EQ(input->GetText(), i == c.lands ? "new" : "old") << i;
        }
        // The program's own file reads back as the same configuration.
        const std::string saved = Save(*doc);
        auto again = build();
        ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Merge, &error)) << error;
        EXPECT_EQ(Save(*again), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(FewAndManyChildren, XmlTreeKeyedMerge, ::testing::Values(0, 20));

// A file merged into an element the program built bare, whose attribute the
// program then reads and sets as an action list does its "Enabled": the
// reader and the lookup read each name alike, so the program's own file
// loads again to the same value. A tag either would read otherwise is
// refused with its line and byte.
TEST(XmlTreeRead, TheReaderAndTheLookupReadANameAlike) {
    const auto build = [] {
        auto doc = CreateXmlDocument("EEPROMmap");
        doc->AddChild("Event");
        return doc;
    };
    struct Case {
        const char* what;
        std::string tag;
        const char* enabled;  // what the program reads; nullptr: the file is refused
    };
    const Case cases[] = {
        {"a control character before the name", "<Event \x01" "Enabled=\"1\"/>", nullptr},
        {"a control character inside the name", "<Event Ena\x7F" "bled=\"1\"/>", nullptr},
        {"a start tag holding '<'", "<Event id=\"74\" Enabled   <Event id=\"62\" Enabled=\"1\"/>", nullptr},
        {"a bare name before the next", "<Event id=\"74\" Enabled   Other id=\"62\" Enabled=\"1\"/>", nullptr},
        {"a bare name, then the attribute", "<Event x Enabled=\"1\"/>", "1"},
        {"blanks and a tab before the '='", "<Event Enabled \t=\"1\"/>", "1"},
        {"a bare attribute", "<Event Enabled/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = build();
        const std::string file = kDecl + "<EEPROMmap>\r\n  " + c.tag + "\r\n</EEPROMmap>";
        std::string error;
        const bool loaded = Load(*doc, file, XmlLoadMode::Merge, &error);
        ASSERT_EQ(loaded, c.enabled != nullptr) << error;
        if (!loaded) {
            const size_t tagEnd = file.find("/>") + 2;
            EXPECT_NE(error.find("(line 3, byte " + std::to_string(tagEnd) + ")"), std::string::npos) << error;
            EXPECT_EQ(Save(*doc), Save(*build()));
            continue;
        }
        VOrvXmlNode* event = doc->GetNode("Event");
        EXPECT_EQ(event->GetAttributeStr("Enabled", "absent"), c.enabled);
        event->SetAttributeStr("Enabled", "0");
        const std::string saved = Save(*doc);
        auto again = build();
        ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Merge, &error)) << error << "\n" << saved;
        EXPECT_EQ(again->GetNode("Event")->GetAttributeStr("Enabled"), "0");
        EXPECT_EQ(Save(*again), saved);
    }
}

TEST(XmlTreeRead, TextsAreTrimmedAndDecodedLeniently) {
    test::ExpectDebugAlerts alerts(1);  // the text ends inside a reference
    auto doc = CreateXmlNode("");
    ASSERT_TRUE(Load(*doc, kDecl + "<r><t>&#99999999;&bogus;&#x41;&</t><u>\r\n  a\r\n  b\t\r\n</u></r>",
                     XmlLoadMode::Replace));
    EXPECT_EQ(doc->GetNode("t")->GetText(), "?&bogus;A?");
    // Line breaks written as they are belong to the layout, not the text.
    EXPECT_EQ(doc->GetNode("u")->GetText(), "a  b");
}

// Every malformed file fails with a reason and leaves the tree as it was,
// whatever it had already read.
TEST(XmlTreeRead, MalformedFilesFailAndLeaveTheTreeUnchanged) {
    const std::string d = "<?xml version=\"1.0\"?>";
    std::string deep = d + "<EEPROMmap>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    const std::string cases[] = {
        "",
        "<EEPROMmap/>",                                 // no declaration
        "x" + d + "<EEPROMmap/>",                       // text before it
        "\xEF\xBB" + d + "<EEPROMmap/>",                // half a byte order mark
        d,                                              // no root
        d + "text<EEPROMmap/>",
        d + "<EEPROMmap><information>99</information>",  // end tag missing
        d + "<EEPROMmap><information>99</informatio></EEPROMmap>",
        d + "<EEPROMmap><information x=1>9</information></EEPROMmap>",
        d + "<EEPROMmap><information x=\"1>9</information></EEPROMmap>",
        d + "<EEPROMmap><information x=>9</information></EEPROMmap>",
        d + "<EEPROMmap><information a/b=\"1\">9</information></EEPROMmap>",
        d + "<EEPROMmap><information x=\"1\"y=\"2\">9</information></EEPROMmap>",
        d + "<EEPROMmap><information x=\"1\" x=\"2\">9</information></EEPROMmap>",
        // An unquoted value whose '="' the tag's end would be sought behind.
        d + "<EEPROMmap a=x<y=\"p>q\"/>",
        d + "<EEPROMmap><list><item id=\"1\">new</item><>9</list></EEPROMmap>",
        d + "<EEPROMmap><information>99</information></EEPROMmap",
        d + "<EEPROMmap><information>99</information><!-- open",
        d + "<EEPROMmap></information></EEPROMmap>",
        // Element names the writer could not put back as they were read.
        d + "<EEPROMmap><m\x08 x=\"1\">9</m\x08></EEPROMmap>",
        d + "<EEPROMmap><r=\" x=\"1\"/></EEPROMmap>",
        d + "<EEPROMmap><\x01!--c/></EEPROMmap>",
        d + "<EEPROMmap><a'b/></EEPROMmap>",
        d + "<EEPROMmap><a<b/></EEPROMmap>",
        // An attribute name the writer would put back as a tag opened inside it.
        d + "<EEPROMmap><information b<c=\"1\">9</information></EEPROMmap>",
        d + "<EEPROMmap b<c=\"1\"/>",
        d + "<EEPROMmap><,x/></EEPROMmap>",
        d + "<\x7F/>",
        deep,
    };
    for (const XmlLoadMode mode : {XmlLoadMode::Merge, XmlLoadMode::Replace}) {
        for (const std::string& file : cases) {
            auto doc = BuildConfig(20);
            doc->GetNode("list")->SetReplaceOnLoad(true);
            const std::string before = Save(*doc);
            std::string error;
            EXPECT_FALSE(Load(*doc, file, mode, &error)) << file.substr(0, 120);
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(Save(*doc), before) << file.substr(0, 120);
        }
    }
    std::string error;
    auto doc = CreateXmlNode("");
    EXPECT_FALSE(Load(*doc, deep, XmlLoadMode::Replace, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

// Damaged files, made by random edits of a valid one: each either loads or
// fails; a failed load leaves the tree as it was, and whatever a load gives
// is written so that it reads back to the same bytes.
TEST(XmlTreeRead, MutatedFilesLoadOrFailCleanly) {
    TreeMaker maker;
    maker.controls = true;
    maker.top = 3;
    const std::string valid = Save(*maker.Make());
    maker.values = false;
    static const char kBytes[] = "<>/=\"&;!-?# \r\n\t\xEF\xBB\xBF\xC4x";
    std::mt19937 rng(11);
    const auto pick = [&] { return kBytes[rng() % (sizeof kBytes - 1)]; };
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::string file = valid;
        for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
            const size_t at = rng() % (file.size() + 1);
            switch (rng() % 6) {
            case 0: if (at < file.size()) file[at] = pick(); break;
            case 1: file.insert(at, 1, pick()); break;
            case 2: file.erase(at, rng() % 40); break;
            case 3: if (!file.empty()) file.insert(at, file.substr(rng() % file.size(), rng() % 300)); break;
            case 4: file.resize(at); break;
            case 5: if (at < file.size()) file[at] = static_cast<char>(rng()); break;
            }
        }
        for (const XmlLoadMode mode : {XmlLoadMode::Merge, XmlLoadMode::Replace}) {
            auto doc = maker.Make();
            const std::string before = Save(*doc);
            std::string error;
            if (!Load(*doc, file, mode, &error)) {
                EXPECT_FALSE(error.empty());
                ASSERT_EQ(Save(*doc), before) << "round " << round << ": " << error;
                continue;
            }
            ++loaded;
            const std::string saved = Save(*doc);
            auto again = CreateXmlNode("");
            ASSERT_TRUE(Load(*again, saved, XmlLoadMode::Replace, &error)) << "round " << round << ": " << error;
            const std::string resaved = Save(*again);
            auto third = CreateXmlNode("");
            ASSERT_TRUE(Load(*third, resaved, XmlLoadMode::Replace, &error)) << "round " << round << ": " << error;
            ASSERT_EQ(Save(*third), resaved) << "round " << round;
        }
    }
    EXPECT_GT(loaded, 100) << valid.size();
}

// --- lookup ---------------------------------------------------------------------

TEST(XmlTreeLookup, FindChildByNameAndKey) {
    auto root = CreateXmlNode("root");
    VOrvXmlNode* list = root->AddChild("list");
    list->SetKeyAttribute("id");
    VOrvXmlNode* one = list->AddChild("item id=\"1\"");
    VOrvXmlNode* two = list->AddChild("Item ID=\"2\"");
    VOrvXmlNode* lacking = list->AddChild("item");
    list->AddChild("item id=\"\"");
    VOrvXmlNode* escaped = list->AddChild("item id=\"&#x41;&amp;\"");
    struct Case {
        const char* tag;
        VOrvXmlNode* expected;
    };
    const Case cases[] = {
        {"item id=\"1\"", one},
        {"ITEM id=\"2\"", two},
        {"item id=\"3\"", nullptr},  // a non-empty key that no child has
        {"item", lacking},
        {"item other=\"1\"", lacking},
        {"item id=\"\"", nullptr},   // an empty key matches nothing,
        {"item id", nullptr},        // nor does a bare one (it counts as "")
        {"item\tid=\"1\"", one},      // a tab separates like a blank
        {"item id=\"A&amp;\"", escaped},
        {"other", nullptr},
        // Items are separated by blanks or commas.
        {"item,id=\"2\"", two},
        {"item x=\"9\",id=\"1\"", one},
        {"item,other=\"1\"", lacking},
    };
    for (const Case& c : cases) EXPECT_EQ(list->FindChild(c.tag), c.expected) << c.tag;

    VOrvXmlNode* first = root->AddChild("plain x=\"1\"");
    root->AddChild("plain x=\"2\"");
    EXPECT_EQ(root->FindChild("plain x=\"2\""), first);  // without a key attribute
}

TEST(XmlTreeRead, CommasSeparateTheItemsOfAStartTag) {
    auto doc = CreateXmlDocument("EEPROMmap");
    VOrvXmlNode* list = doc->AddChild("list");
    list->SetKeyAttribute("id");
    VOrvXmlNode* one = list->AddChild("Item id=\"1\" v=\"a\"");
    VOrvXmlNode* two = list->AddChild("Item id=\"2\" v=\"b\"");
    const std::string file = "<?xml version=\"1.0\"?><EEPROMmap><list><Item,id=\"1\",v=\"x\">one</Item>"
                             "<Item id=\"2\",v=\"y\"/></list></EEPROMmap>";
    std::string error;
    ASSERT_TRUE(Load(*doc, file, XmlLoadMode::Merge, &error)) << error;
    EXPECT_EQ(one->GetText(), "one");
    EXPECT_EQ(one->GetAttributeStr("v"), "x");
    EXPECT_EQ(two->GetAttributeStr("v"), "y");
    EXPECT_EQ(list->ChildCount(), 2u);
}

TEST(XmlTreeLookup, GetNodeWalksPaths) {
    auto root = CreateXmlNode("EEPROMmap");
    VOrvXmlNode* general = root->AddChild("configuration")->AddChild("General");
    VOrvXmlNode* init = general->AddChild("InitStrings");
    VOrvXmlNode* list = root->AddChild("list");
    list->SetKeyAttribute("id");
    VOrvXmlNode* a = list->AddChild("item id=\"1\" kind=\"x\"");
    VOrvXmlNode* b = list->AddChild("item id=\"2\" kind=\"x\"");
    struct Case {
        const char* path;
        VOrvXmlNode* expected;
    };
    const Case cases[] = {
        {"configuration/General/InitStrings", init},
        {"configuration\\general\\", general},
        {"/configuration", root.get()},  // a leading separator is an empty step
        {"", root.get()},
        {"list/item id=\"2\"", b},
        {"list/item[@kind=x]", b},       // the last child that matches
        {"list/item[@id=\"1\" @kind=x]", a},
        {"list/item[]", b},
        {"list/item[@kind=y]", nullptr},
        {"configuration/Missing", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(root->GetNode(c.path), c.expected) << c.path;

    VOrvXmlNode* made = root->GetNode("configuration/New/Leaf", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Leaf");
    EXPECT_EQ(root->GetNode("configuration/New/Leaf"), made);
}

// --- attributes and node operations --------------------------------------------

TEST(XmlTreeNode, SetAttributeRawEditsTheTagText) {
    struct Case {
        const char* tag;
        const char* name;
        const char* written;
        bool append;
        const char* expected;
    };
    const Case cases[] = {
        {"a x", "x", "\"1\"", true, "a x=\"1\""},
        {"a x=\"1\" y=2", "x", "\"3\"", true, "a x=\"3\" y=2"},
        {"a x=\"1\" y=2", "Y", "\"\"", true, "a x=\"1\" y=\"\""},
        {"a x=\"1\" y=2", "X", "", true, "a x y=2"},
        {"a x", "x", "", true, "a x"},
        {"a", "z", "\"q\"", true, "a z=\"q\""},
        {"a", "z", "", true, "a z"},
        {"a", "z", "\"q\"", false, "a"},
        {"a\r\n  x=\"1\"", "x", "\"2\"", true, "a\r\n  x=\"2\""},
    };
    for (const Case& c : cases) {
        VOrvXmlNode node(c.tag);
        node.SetAttributeRaw(c.name, c.written, c.append);
        EXPECT_EQ(node.TagText(), c.expected) << c.tag << " / " << c.name;
    }
}

TEST(XmlTreeNode, RemoveAttributeTakesItsSeparatorAlong) {
    struct Case {
        const char* tag;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"a x=\"1\" y=2", "X", "a y=2"},
        {"a x=\"1\" y=2", "y", "a x=\"1\""},
        {"a,x=\"1\" y", "y", "a,x=\"1\""},
        {"a,x=\"1\"", "x", "a"},
        // The next attribute follows the name after one blank, as the
        // reader puts it: a comma there changed at the next save and load.
        {"a x=\"1\", y=2", "x", "a y=2"},
        {"a\tx=\"1\"\r\n,y=2", "x", "a y=2"},
        {"a\r\n  x=\"1\"", "x", "a"},
        {"a x=\"1\"", "z", "a x=\"1\""},
        {"xa", "xa", "xa"},  // the name is no attribute
        // A comma that ends an unquoted value is the value's: it stays.
        {"r z=, b=\"2\"", "b", "r z=,"},
        {"r z=, b=\"2\" c", "b", "r z=, c"},
        // A comma after the removed one would join the unquoted value
        // before it; the next one takes the separators before it instead.
        {"r z=1 b,c=\"2\"", "b", "r z=1 c=\"2\""},
        {"r a=\"1\",b=\"2\", c=\"3\"", "b", "r a=\"1\",c=\"3\""},
    };
    for (const Case& c : cases) {
        VOrvXmlNode node(c.tag);
        EXPECT_NO_THROW(node.RemoveAttribute(c.name)) << c.tag << " / " << c.name;
        EXPECT_EQ(node.TagText(), c.expected) << c.tag << " / " << c.name;
    }
}

// A node holds no tag text outside the grammar of a start tag, whatever
// edit would give it: the edit throws and changes nothing, so that whatever
// the program holds it writes so that it reads again as it was. A comment
// kept as a node takes no attribute, text or element.
TEST(XmlTreeNode, AnEditThatWouldLeaveTheGrammarThrowsAndChangesNothing) {
    const struct {
        const char* what;
        const char* tag;
        std::function<void(VOrvXmlNode&)> edit;
    } cases[] = {
        {"an attribute name with a blank", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeStr("b c", "2"); }},
        {"an attribute name with a slash", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeStr("b/c", "2"); }},
        {"an attribute name with '='", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeStr("b=c", "2"); }},
        {"an attribute name with '>'", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttribute("b>", u"2"); }},
        {"an attribute name with a comma", "e", [](VOrvXmlNode& n) { n.SetAttribute("b,c", u"2"); }},
        {"an attribute name with '<'", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeStr("b<c", "2"); }},
        {"an empty attribute name", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeStr("", "2"); }},
        {"a value with a second attribute", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeRaw("a", "\"2\" b=\"3\""); }},
        {"a value with a slash after it", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeRaw("a", "\"2\"/"); }},
        {"an unquoted value with a slash", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeRaw("b", "2/"); }},
        {"an unquoted value with a quote", "e a", [](VOrvXmlNode& n) { n.SetAttributeRaw("a", "2\""); }},
        {"an unquoted value with a control character", "e", [](VOrvXmlNode& n) { n.SetAttributeRaw("a", "2\x01"); }},
        {"an open quote", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeRaw("b", "\"2"); }},
        {"a doubled quote", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetAttributeRaw("a", "\"2\"\"3\""); }},
        {"a name with a slash", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetName("e/"); }},
        {"a name with a blank", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetName("e f"); }},
        {"an empty name", "e a=\"1\"", [](VOrvXmlNode& n) { n.SetName(""); }},
        {"a slash after the last value", "e a=\"1\"", [](VOrvXmlNode& n) { n.ReplaceTagText("/", 8, 0); }},
        {"a slash between the values", "e a=\"1\" b", [](VOrvXmlNode& n) { n.ReplaceTagText("/", 8, 1); }},
        {"a blank at the end", "e a=\"1\"", [](VOrvXmlNode& n) { n.ReplaceTagText(" ", 8, 0); }},
        {"an attribute on a comment", "!-- note --", [](VOrvXmlNode& n) { n.SetAttributeStr("Enabled", "1"); }},
        {"a text in a comment", "!-- note --", [](VOrvXmlNode& n) { n.SetText("x"); }},
        {"an element in a comment", "!-- note --", [](VOrvXmlNode& n) { n.AddChild("x"); }},
        {"a comment left open", "!-- note --", [](VOrvXmlNode& n) { n.ReplaceTagText("", 9, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VOrvXmlNode node(c.tag);
        EXPECT_THROW(c.edit(node), EQvError);
        EXPECT_EQ(node.TagText(), c.tag);
        EXPECT_EQ(node.GetRawText(), "");
        EXPECT_FALSE(node.HasChildList());
    }

    // Nor is a node made with such a tag.
    const std::string tags[] = {"a//", "a/", "SMSSendAttempts a=\"1\"/x-value=\"0\"", "a x=\"1\"y", "a x=1 ",
                                "a x=\"1\" x=\"2\"", "a b<c=\"1\"", "!-- open", "!-- a --> b --"};
    auto root = CreateXmlNode("root");
    for (const std::string& tag : tags) {
        EXPECT_THROW(CreateXmlNode(tag), EQvError) << tag;
        EXPECT_THROW(root->AddChild(tag), EQvError) << tag;
    }
    EXPECT_THROW(root->AddChildNamed("a/ x=\"1\""), EQvError);
    EXPECT_EQ(root->ChildCount(), 0u);

    // A comment has no attributes to find, remove or cut.
    VOrvXmlNode comment("!-- a b=\"1\" --");
    EXPECT_EQ(comment.FindAttribute("b").kind, XmlAttributeLocation::Absent);
    comment.RemoveAttribute("b");
    comment.Clear(true);
    EXPECT_EQ(comment.TagText(), "!-- a b=\"1\" --");
}

TEST(XmlTreeNode, AttributeValuesAreDecodedByHowTheyAreWritten) {
    VOrvXmlNode node("a q=\"&lt;\xC4\x8D&#233;\" u=\xE8x b");
    EXPECT_EQ(node.GetAttribute("Q"), u"<\u010D\u00E9");
    EXPECT_EQ(node.GetAttribute("u"), u"\u010Dx");  // as written, in the system code page
    EXPECT_EQ(node.GetAttribute("b", u"d"), u"");
    EXPECT_EQ(node.GetAttribute("zz", u"d"), u"d");
    EXPECT_EQ(node.GetAttributeStr("q"), "<\xC4\x8D\xC3\xA9");
    EXPECT_EQ(node.GetAttributeStr("u"), "\xE8x");
    EXPECT_EQ(node.GetAttributeStr("zz", "d"), "d");

    node.SetAttribute("w", u"a\"<\u010D");
    node.SetAttributeStr("s", "\xE8&");
    EXPECT_EQ(node.TagText(),
              "a q=\"&lt;\xC4\x8D&#233;\" u=\xE8x b w=\"a&quot;&lt;\xC4\x8D\" s=\"\xE8&amp;\"");
    EXPECT_EQ(node.GetAttribute("w"), u"a\"<\u010D");
    EXPECT_EQ(node.GetAttributeStr("s"), "\xE8&");
}

TEST(XmlTreeNode, NamesChildrenTextAndExtension) {
    auto node = CreateXmlNode("item id=\"1\"");
    EXPECT_EQ(node->Name(), "item");
    node->SetName("Entry");
    EXPECT_EQ(node->TagText(), "Entry id=\"1\"");
    EXPECT_EQ(node->UpperName(), "ENTRY");
    node->ReplaceTagText("2", 11, 1);
    EXPECT_EQ(node->TagText(), "Entry id=\"2\"");
    node->ReplaceTagText(" x", 100, 5);  // clipped to the end
    EXPECT_EQ(node->TagText(), "Entry id=\"2\" x");

    EXPECT_EQ(node->Child(0), nullptr);
    EXPECT_FALSE(node->HasChildList());
    VOrvXmlNode* b = node->AddChildNamed("b c=\"1\"");
    EXPECT_EQ(b->TagText(), "b");
    EXPECT_EQ(b->Parent(), node.get());
    VOrvXmlNode* a = node->InsertChild(CreateXmlNode("a"), 0);
    EXPECT_EQ(node->Child(0), a);
    EXPECT_EQ(node->Child(1), b);
    EXPECT_EQ(node->Child(2), nullptr);
    EXPECT_EQ(node->Child(-1), nullptr);
    try {
        node->InsertChild(CreateXmlNode("z"), 5);
        FAIL();
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(node->DeleteChild(-1), EQvError);

    // Texts are Windows-1250 inside and escaped UTF-8 in the tree.
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    node->SetText(all);
    EXPECT_EQ(node->GetText(), all);
    node->SetText("\xE8<");
    EXPECT_EQ(node->GetRawText(), "\xC4\x8D&lt;");

    node->Clear(true);
    EXPECT_EQ(node->TagText(), "Entry");
    EXPECT_EQ(node->GetRawText(), "");
    EXPECT_FALSE(node->HasChildList());

    node->SetKeyAttribute("ID");
    EXPECT_EQ(node->KeyAttribute(), "id");
    EXPECT_FALSE(node->ReplaceOnLoad());
    EXPECT_EQ(node->Declaration(), "");
    EXPECT_EQ(CreateXmlDocument("d")->Declaration(), std::string(kXmlDocumentDeclaration));
}

// --- files ------------------------------------------------------------------------

TEST(XmlTreeFile, SaveReplacesTheFile) {
    test::TempDir dir;
    const auto file = dir / "c.xml";
    test::WriteFile(file, "old content");
    auto doc = CreateXmlDocument("EEPROMmap");
    doc->AddChild("information")->SetText("12");
    ASSERT_TRUE(doc->SaveToFile(file));
    EXPECT_EQ(test::ReadFile(file), DataFile("example.xml"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_FALSE(doc->SaveToFile(dir / "missing" / "c.xml"));
}

// A full disk in the middle of a save: the save fails and the old file stays.
TEST(XmlTreeFile, FailedSaveLeavesTheOldFile) {
    test::TempDir dir;
    const auto file = dir / "c.xml";
    test::WriteFile(file, "old content");
    TreeMaker maker;
    auto doc = maker.Make();

    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        doc->SaveToFile(file);
    } catch (const EQvError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("c.xml"), std::string::npos);
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(test::ReadFile(file), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace qv

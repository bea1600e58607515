// The element tree behind every XML file of QV Init: configuration files (root
// "EEPROMmap"), the source of the HTML reports and the XML persistence of the
// settings. A node keeps its start tag as written (name plus attributes), its
// text content in escaped UTF-8, its children and its parent. The tree writes
// itself as indented text and reads a file either by merging it into a tree
// the program has built (matching elements by name and key attribute and
// skipping what the tree lacks) or by replacing a subtree with the file's.
// A small dialect of its own: no namespaces, no CDATA, no entity declarations.
//
// A start tag has one grammar, the one the writer writes: a name, then
// attributes separated by blanks (or commas), each a bare name or
// name="value" (a value may stand unquoted); in a file a "/" stands in it
// only last, before ">". The reader refuses a file whose tag it does not
// take; a node never holds a tag text outside it: an edit that would give
// one (a name or value that does not stand alone, a "/" or a quote where
// it would end or open something) throws EQvError and changes nothing. The
// grammar itself is stated in xml_tree.cpp. A comment kept as a node is
// "!--", its text and "--"; it holds no attributes, text or children.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VOrvXmlNode;

// Values of a node that most nodes leave empty; created on first use.
struct VOrvXMLNode_advanced {
    std::string Declaration;   // between "<?xml" and ">" of a document root
    bool Bom = false;          // the file starts with EF BB BF
    std::string Text;          // text content, escaped UTF-8 as in the file
    std::string KeyAttribute;  // lower case; tells same-named children apart
    bool ReplaceOnLoad = false;
};

// Where an attribute stands in a tag text.
struct XmlAttributeLocation {
    enum Kind { Absent, Bare, Unquoted, Quoted };
    Kind kind = Absent;
    size_t start = 0;       // first character of the name
    size_t nameEnd = 0;     // one past the name
    size_t valueStart = 0;  // first character of the written value (after "=")
    size_t end = 0;         // one past the whole attribute
};

enum class XmlLoadMode {
    Merge,    // change only nodes the tree has; skip the others
    Replace,  // rebuild the node from the file
};

// Where a load failed: the line (from 1) and the byte offset in the file;
// line 0 when it did not fail there.
struct XmlLoadPlace {
    std::size_t Line = 0;
    std::size_t Byte = 0;
};

// The declaration of a new document: the usual order of its attributes, so
// that any XML parser accepts the files.
inline constexpr std::string_view kXmlDocumentDeclaration =
    " version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?";

// Files nested deeper than this fail to load instead of exhausting the stack.
inline constexpr int kXmlMaxDepth = 1000;

class VOrvXmlNode {
public:
    VOrvXmlNode() = default;
    // Throws EQvError for a tag text the grammar does not take; an empty one
    // makes a node to load a file into.
    explicit VOrvXmlNode(std::string tagText);
    ~VOrvXmlNode();
    VOrvXmlNode(const VOrvXmlNode&) = delete;
    VOrvXmlNode& operator=(const VOrvXmlNode&) = delete;

    // Tag text and name.
    const std::string& TagText() const { return tag_; }
    size_t NameLength() const { return nameLength_; }
    std::string Name() const { return tag_.substr(0, nameLength_); }
    std::string UpperName() const;
    bool IsComment() const { return tag_.starts_with("!--"); }
    // Replaces the name, attributes kept.
    void SetName(std::string_view name);
    // Replaces `count` characters from 1-based `start` by `text`; a range
    // outside the tag text is clipped to it. The name is the first word of
    // the new text.
    void ReplaceTagText(std::string_view text, size_t start, size_t count);

    // Text in the current language's code page (unescaped, decoded).
    std::string GetText() const;
    void SetText(std::string_view text);
    // The stored escaped UTF-8 form, unchanged.
    const std::string& GetRawText() const;
    void SetRawText(std::string_view raw);

    // Children. A node has no child list until the first insertion, and
    // keeps an empty one after its children were deleted (it is then written
    // with separate start and end lines).
    VOrvXmlNode* Parent() const { return parent_; }
    bool HasChildList() const { return children_ != nullptr; }
    size_t ChildCount() const { return children_ ? children_->size() : 0; }
    VOrvXmlNode* Child(ptrdiff_t index) const;  // nullptr outside the list
    VOrvXmlNode* AddChild(std::string tagText);
    VOrvXmlNode* AddChildNamed(std::string_view text);  // only its first word
    VOrvXmlNode* AppendChild(std::unique_ptr<VOrvXmlNode> node);
    // Throws EQvError for an index outside 0 .. ChildCount().
    VOrvXmlNode* InsertChild(std::unique_ptr<VOrvXmlNode> node, ptrdiff_t index);
    // Throws EQvError for an index outside the list.
    void DeleteChild(ptrdiff_t index);
    // Empties the text and frees the children with their list; with
    // `cutAttributes` the tag text is cut back to the name.
    void Clear(bool cutAttributes);
    // Frees the child list once it is empty, the text kept: the node is then
    // written as the file it writes reads back (a read never makes an empty
    // list), so that save, load and save again give the same file.
    void DropEmptyChildList();

    // Attributes; names compare without regard to case. A comment has none.
    XmlAttributeLocation FindAttribute(std::string_view name) const;
    // Unquoted values are taken as written in the system code page.
    std::u16string GetAttribute(std::string_view name, std::u16string_view def = {}) const;
    // As GetAttribute, but a quoted value is only unescaped (a byte string).
    std::string GetAttributeStr(std::string_view name, std::string_view def = {}) const;
    void SetAttribute(std::string_view name, std::u16string_view value, bool appendWhenAbsent = true);
    void SetAttributeStr(std::string_view name, std::string_view value, bool appendWhenAbsent = true);
    // `written` is the value as it stands in the file, quotes included; empty
    // makes the attribute a bare name.
    void SetAttributeRaw(std::string_view name, std::string_view written, bool appendWhenAbsent = true);
    // Removes the attribute with the separators up to the next one, which
    // then stands after the separators that stood before the removed one
    // (after one blank where it was the first); the attribute before it
    // keeps its value, a comma at its end included. Nothing when there is
    // none.
    void RemoveAttribute(std::string_view name);

    // Extension values.
    const std::string& Declaration() const;
    void SetDeclaration(std::string_view declaration);
    bool HasBom() const { return ext_ && ext_->Bom; }
    void SetHasBom(bool bom);
    const std::string& KeyAttribute() const;
    void SetKeyAttribute(std::string_view name);  // stored in lower case
    bool ReplaceOnLoad() const { return ext_ && ext_->ReplaceOnLoad; }
    void SetReplaceOnLoad(bool replace);

    // The child that a start tag of a file is read into, by name and key
    // attribute (the tag's items separated by blanks or commas); nullptr
    // when there is none.
    VOrvXmlNode* FindChild(std::string_view tagText) const;
    // The first child whose name, in upper case, is `upperName`; nullptr
    // when there is none.
    VOrvXmlNode* FirstChildNamed(std::string_view upperName) const;
    // Walks a path of steps cut at "/" and "\": "Name[@attr=value ...]" takes
    // the last child of that name whose attributes match, any other step goes
    // through FindChild. A missing step gives nullptr, or is created.
    VOrvXmlNode* GetNode(std::string_view path, bool create = false);

    // Replaces the file atomically (temporary file in the same folder, synced,
    // then renamed). False when the file cannot be created; write failures
    // throw EQvError and leave an existing file untouched.
    bool SaveToFile(const std::filesystem::path& fileName) const;
    // Throws EQvError when the stream fails.
    void SaveToStream(std::ostream& stream) const;
    // Reads the whole stream from its start into this node. On failure the
    // tree is left as it was and `error`, when given, says why and where
    // (line and byte). A start tag the grammar does not take fails the load,
    // also in an element the merge skips: what a load gives is always
    // written back so that it reads again as the same tree. The reader reads
    // each attribute as the lookup (FindAttribute) does: a name without "="
    // is bare. `place`, when given, holds where it failed.
    bool LoadFromStreamEx(std::istream& stream, XmlLoadMode mode, std::string* error = nullptr,
                          XmlLoadPlace* place = nullptr);
    bool LoadFromStream(std::istream& stream, std::string* error = nullptr) {
        return LoadFromStreamEx(stream, XmlLoadMode::Replace, error);
    }

private:
    friend class XmlReader;
    friend class XmlLoadJournal;
    using ChildList = std::vector<std::unique_ptr<VOrvXmlNode>>;

    VOrvXMLNode_advanced& Ext();
    ChildList& Children();

    std::string tag_;
    size_t nameLength_ = 0;
    std::unique_ptr<ChildList> children_;
    VOrvXmlNode* parent_ = nullptr;
    std::unique_ptr<VOrvXMLNode_advanced> ext_;
};

// A new node whose name is the first word of the tag text.
std::unique_ptr<VOrvXmlNode> CreateXmlNode(std::string tagText);
// CreateXmlNode with the declaration of a new document.
std::unique_ptr<VOrvXmlNode> CreateXmlDocument(std::string tagText);

}  // namespace qv

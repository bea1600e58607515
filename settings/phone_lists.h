// The phone numbers of one channel of a device: a list setting holding each
// number in its stored form (bit-inverted semi-octets), laid out behind an
// address pointer, saved as XML and written into the settings report. The
// phone prefix list gives each entry a name and a prefix as well and counts
// the prefixes in a table it may share with other lists. The list editor
// bindings connect a list to its window through the window's interface
// (settings/list_windows.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/layout.h"
#include "settings/list_windows.h"
#include "settings/setting.h"

namespace qv {

class VOrvXmlNode;
class VPhoneXList;

// The layout element of a phone list: the non-empty entries, each followed
// by 0, then the end byte 0, where the element stands; its pointer (placed
// by the device module in a pointer table) holds the first byte's address.
// SetAddress(0) makes the list parse as empty.
class VPhoneXList2Eep : public VESPointed {
public:
    explicit VPhoneXList2Eep(VPhoneXList& list) : list_(list) {}

    // While set, a list without entries gets address 0 and lays out nothing.
    bool EmptyListAbsent = true;

protected:
    VPhoneXList& list_;
};

class VPhoneList2Eep : public VPhoneXList2Eep {
public:
    using VPhoneXList2Eep::VPhoneXList2Eep;
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;
};

// One entry: the number in stored form (empty for an empty entry); the name
// and the prefix only in a phone prefix list.
struct TPhoneEntry {
    std::string Number;
    std::string Name;
    std::string Prefix;
    bool operator==(const TPhoneEntry&) const = default;
};

// The editor binding of a list: owned by the list, registered with it while
// it lives. It reaches its window through the settings root.
class VPXL2TListView : public VSetting {
public:
    explicit VPXL2TListView(VPhoneXList* list);
    ~VPXL2TListView() override;

    // Moves the window to this list (the flag is not used).
    virtual void Attach(bool flag);
    // The window tells `notify` when it takes and lets go of the list, takes
    // the list's caption and is shown.
    virtual void ShowEditor(TListOwnerNotify notify);
    // Refills the window's list view while the window shows this list.
    virtual void Fill();
    VPhoneXList* GetList() const { return list_; }
    // The window showing this list takes the caption in the new language.
    bool LanguageChanged() override;

protected:
    // The window of this binding's kind, or none.
    virtual IPhoneListWindow* Window() const = 0;
    // A going binding's window shows no list rather than a freed one (called
    // by the kinds' destructors, while Window still answers).
    void LetWindowGo();

private:
    friend class VPhoneXList;
    VPhoneXList* list_;
};

class VPL2TListView : public VPXL2TListView {
public:
    using VPXL2TListView::VPXL2TListView;
    ~VPL2TListView() override { LetWindowGo(); }

protected:
    IPhoneListWindow* Window() const override;
};

class VPPL2TListView : public VPXL2TListView {
public:
    using VPXL2TListView::VPXL2TListView;
    ~VPPL2TListView() override { LetWindowGo(); }

protected:
    IPhoneListWindow* Window() const override;
};

class VPhoneXList : public VSetting {
public:
    VPhoneXList(VSetting* owner, std::string captionSection, std::string captionKey, std::string captionDefault,
                int listNumber);
    ~VPhoneXList() override;

    // True when no entry holds a number.
    virtual bool IsEmpty() const;
    virtual VPhoneXList2Eep* GetEep() { return Eep.get(); }
    std::string GetCaption() const;
    int EntryCount() const { return static_cast<int>(Current.size()); }
    const std::vector<TPhoneEntry>& Entries() const { return Current; }
    const std::vector<TPhoneEntry>& CommittedEntries() const { return Committed; }
    // The display text of a stored number.
    static std::string DecodeNumber(std::string_view stored);
    // The stored form of a typed number (TypedPhoneNumber); none for a text
    // that stands for no number, or a number whose stored form would hold a
    // 0 byte (it would split the entry on the device).
    static std::optional<std::string> StoredNumber(std::string_view text);
    // The rows the list view shows.
    virtual std::vector<std::vector<std::string>> ViewRows() const;

    // Attaches the node and makes a file load replace the list.
    void SetXmlNode(VOrvXmlNode* node);
    VOrvXmlNode* GetXmlNode() const { return XmlNode; }

    // Makes an editor binding owned by this list.
    template <typename T>
    T* MakeView() {
        auto view = std::make_unique<T>(this);
        T* made = view.get();
        Views.push_back(std::move(view));
        return made;
    }
    const std::vector<std::unique_ptr<VPXL2TListView>>& GetViews() const { return Views; }
    // Frees an editor binding of this list.
    void DestroyView(VPXL2TListView* view);

    // The committed entries become the current ones; the windows refill.
    void AssignFromCommitted();
    // The layout element read these numbers from the device.
    void SetParsedNumbers(std::vector<std::string> numbers);

    bool DoOperation(VSettingOperation op) override;
    void Refresh() override;
    bool IsModified() const override { return Current != Committed; }
    bool Commit() override;
    bool Revert() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    void getAsText(int data, std::string& text) const override;

protected:
    // StoredNumber; none sets the error flag, and the entry keeps what it
    // held.
    std::optional<std::string> EncodeNumber(std::string_view text);
    // The stored form of a file's number; one that stands for none is noted
    // as a value of the file that was not read.
    std::string LoadNumber(const VOrvXmlNode& child);
    // The index of an entry to set: one equal to the count appends an empty
    // entry; false for an index beyond.
    bool PrepareIndex(int index);
    // Loads one XML child into entry `index` (the load path: no commit).
    virtual void LoadEntry(int index, const VOrvXmlNode& child) = 0;
    virtual void SaveEntry(const TPhoneEntry& entry, VOrvXmlNode& child) const = 0;
    virtual std::string ReportSection() const = 0;
    virtual std::vector<std::string> ReportHeaders() const = 0;
    virtual std::vector<std::string> ReportRow(const TPhoneEntry& entry) const = 0;
    virtual std::string_view ReportRowTag() const = 0;

    std::vector<TPhoneEntry> Current;
    std::vector<TPhoneEntry> Committed;
    std::unique_ptr<VPhoneXList2Eep> Eep;
    VOrvXmlNode* XmlNode = nullptr;
    std::string CaptionSection;
    std::string CaptionKey;
    std::string CaptionDefault;
    int ListNumber;

private:
    friend class VPXL2TListView;
    std::vector<std::unique_ptr<VPXL2TListView>> Views;
};

class VPhoneList : public VPhoneXList {
public:
    // Device modules pass "FormPhoneList", "Caption" and "Seznam pro
    // digitální vstup %1".
    VPhoneList(VSetting* owner, std::string captionSection, std::string captionKey, std::string captionDefault,
               int listNumber);

    // Stores the typed number at `index` (at most the count: the count
    // appends an entry); true when the entry changed.
    virtual bool SetNumber(int index, std::string_view text);
    void DeleteNumber(int index);

protected:
    void LoadEntry(int index, const VOrvXmlNode& child) override;
    void SaveEntry(const TPhoneEntry& entry, VOrvXmlNode& child) const override;
    std::string ReportSection() const override { return "FormPhoneList"; }
    std::vector<std::string> ReportHeaders() const override;
    std::vector<std::string> ReportRow(const TPhoneEntry& entry) const override;
    std::string_view ReportRowTag() const override { return "  <tr bgcolor='#E0E0E0'>"; }
};

// Prefixes in use, each with a count; empty prefixes are not counted.
class VPhonePrefixTable {
public:
    void Take(const std::string& prefix);
    void Release(const std::string& prefix);
    int Count(const std::string& prefix) const;
    const std::map<std::string, int>& Prefixes() const { return counts_; }

private:
    std::map<std::string, int> counts_;
};

class VPhonePrefixList : public VPhoneXList {
public:
    // Made like a phone list; the prefix table is shared with other lists
    // when given, else the list holds its own.
    VPhonePrefixList(VSetting* owner, std::string captionSection, std::string captionKey,
                     std::string captionDefault, int listNumber, VPhonePrefixTable* prefixes = nullptr);

    bool SetNumber(int index, std::string_view text);
    bool SetName(int index, std::string_view text);
    bool SetPrefix(int index, std::string_view text);
    void DeleteEntry(int index);
    VPhonePrefixTable& GetPrefixTable() const { return *Prefixes; }
    std::vector<std::vector<std::string>> ViewRows() const override;

protected:
    void LoadEntry(int index, const VOrvXmlNode& child) override;
    void SaveEntry(const TPhoneEntry& entry, VOrvXmlNode& child) const override;
    std::string ReportSection() const override { return "FormPhonePrefixList"; }
    std::vector<std::string> ReportHeaders() const override;
    std::vector<std::string> ReportRow(const TPhoneEntry& entry) const override;
    std::string_view ReportRowTag() const override { return "  <tr bgcolor=\"#E0E0E0\">"; }

private:
    std::unique_ptr<VPhonePrefixTable> OwnPrefixes;
    VPhonePrefixTable* Prefixes;
};

}  // namespace qv

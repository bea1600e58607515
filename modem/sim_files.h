// The image of the SIM card's file system that the GSM modem component keeps:
// a tree of the master file, the dedicated files (DF) and the elementary files
// (EF) of GSM 11.11, built from a table of the known files. Each file holds
// the card's answer to a STATUS (or GET RESPONSE) request, and an EF also its
// contents as far as they have been read. The SIM handler (modem/sim_reader.h)
// fills the files through "+CRSM"; users of the record ask for a file's status
// or contents and hear of every change.
//
// A status is read in one of two layouts: the response parameters of GSM
// 11.11 9.2.1, or, when it begins with 62h, the FCP template of TS 31.101
// 11.1.1.3 that modems with a UICC answer. Sizes, structure and record length
// come from the layout the status has.
//
// The record owns every file; a restart of the component frees and rebuilds
// the tree, so users look files up by their id and keep no pointer past the
// next restart.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VOrvModemPerifRecord_SIM;
class VOrvSIMfileE;

// The structure of an EF.
enum VOrvSIMfileStructure : std::uint8_t {
    vsfsUnknown = 0,
    vsfsTransparent = 1,
    vsfsLinearFixed = 2,
    vsfsCyclic = 3,
};

// What an FCP template (a status beginning with 62h) says. Each field is
// known only when its tag was there whole.
struct TSIMfcp {
    bool hasDescriptor = false;  // tag 82
    std::uint8_t descriptor = 0;
    std::uint16_t recordLength = 0;  // bytes 3 and 4 of tag 82, when there
    bool hasId = false;              // tag 83
    std::uint16_t fileId = 0;
    bool hasSize = false;  // tag 80
    std::uint32_t size = 0;

    bool IsDF() const { return hasDescriptor && (descriptor & 0x38) == 0x38; }
    VOrvSIMfileStructure Structure() const;
};

// Reads the FCP template of Status; false when Status is no FCP template.
// Tags cut off by the end of the status are left out.
bool ReadSIMfcp(std::string_view Status, TSIMfcp& Fcp);

class VOrvSIMfile {
public:
    VOrvSIMfile(VOrvModemPerifRecord_SIM& Record, std::uint16_t FileId, std::string Name, std::string Description,
                VOrvSIMfile* Parent);
    virtual ~VOrvSIMfile() = default;
    VOrvSIMfile(const VOrvSIMfile&) = delete;
    VOrvSIMfile& operator=(const VOrvSIMfile&) = delete;

    // ------------------------------------------- operations, in slot order

    // The status becomes the bytes of HexText, the status request is cleared
    // and the record notifies with this file.
    virtual void SetStatus(std::string_view HexText);
    // A text made of the status.
    virtual std::string GetDescription() const;

    // ---------------------------------------------------------------- data

    std::uint16_t FileId() const { return fileId_; }
    const std::string& Name() const { return name_; }
    const std::string& Description() const { return description_; }
    // The DF or master file that holds it; none for the master file and for
    // files added later.
    VOrvSIMfile* Parent() const { return parent_; }
    // In table order; the record owns them.
    const std::vector<VOrvSIMfile*>& Children() const { return children_; }
    VOrvModemPerifRecord_SIM& Record() const { return *record_; }

    // The answer to STATUS, empty until read.
    const std::string& Status() const { return status_; }
    // The status byte at Position, 0 outside the status.
    std::uint8_t Byte(std::size_t Position) const;
    // Bytes Position and Position + 1, big-endian; 0 when the second is outside.
    std::uint16_t Word(std::size_t Position) const;
    // Whether the status is an FCP template.
    bool IsFcp() const;

    bool StatusRequest() const { return statusRequest_; }
    void RequestStatus() { statusRequest_ = true; }
    // The card refused a request for the file: nothing more is asked for it.
    bool StatusRefused() const { return statusRefused_; }
    void SetStatusRefused(bool Value) { statusRefused_ = Value; }

protected:
    // The description of an FCP status, whatever the class.
    std::string FcpDescription() const;

    VOrvModemPerifRecord_SIM* record_;
    std::uint16_t fileId_;
    std::string name_;
    std::string description_;
    VOrvSIMfile* parent_;
    std::vector<VOrvSIMfile*> children_;
    std::string status_;
    bool statusRequest_ = false;
    bool statusRefused_ = false;

private:
    friend class VOrvModemPerifRecord_SIM;
};

// A dedicated file.
class VOrvSIMfileD : public VOrvSIMfile {
public:
    using VOrvSIMfile::VOrvSIMfile;
    // Free memory, id, the numbers of DFs and EFs and the codes' attempts.
    std::string GetDescription() const override;
};

// The master file.
class VOrvSIMfileM : public VOrvSIMfileD {
public:
    using VOrvSIMfileD::VOrvSIMfileD;
};

// An elementary file with its contents.
class VOrvSIMfileE : public VOrvSIMfile {
public:
    using TChangeProc = std::function<void(VOrvSIMfileE& File)>;

    VOrvSIMfileE(VOrvModemPerifRecord_SIM& Record, std::uint16_t FileId, std::string Name, std::string Description,
                 VOrvSIMfile* Parent, std::string DisplayTemplate = {});

    // Size, id, access conditions, structure and record length.
    std::string GetDescription() const override;

    // Asks for the whole file read from its start (and for its status while
    // none is known).
    void RequestContents();
    VOrvSIMfileStructure Structure() const;
    // 0 while not known.
    int FileSize() const;
    int RecordLength() const;
    // Three contents bytes from Position, big-endian; 0 when the third is
    // outside the contents.
    std::uint32_t Value(std::size_t Position) const;
    // Read from the start: the whole of a file without records, the first
    // record of one with records.
    bool IsComplete() const;
    // A piece read from the card at Offset: an offset beyond what is held so
    // far is ignored. The change handlers hear of it, then the record.
    void StoreContents(std::uint32_t Time, int Offset, std::string_view HexText);
    // Key stands for the object and method of Proc: a key registered already
    // adds nothing.
    void AddChangeHandler(const void* Key, TChangeProc Proc);

    const std::string& Contents() const { return contents_; }
    // Bytes read without a gap from offset 0.
    int ReadLength() const { return readLength_; }
    // 1 after RequestContents until a piece from offset 0 covering the
    // second byte arrived, then 0.
    int ReadFromStart() const { return readFromStart_; }
    bool ContentsRequest() const { return contentsRequest_; }
    // From the table; kept for users of the record, never interpreted here.
    const std::string& DisplayTemplate() const { return displayTemplate_; }
    std::uint32_t LastUpdateTime() const { return lastUpdate_; }
    std::uint32_t CompletionTime() const { return completion_; }

private:
    struct THandler {
        const void* key;
        TChangeProc proc;
    };

    std::string contents_;
    int readLength_ = 0;
    int readFromStart_ = 0;
    bool contentsRequest_ = false;
    std::string displayTemplate_;
    std::uint32_t lastUpdate_ = 0;
    std::uint32_t completion_ = 0;
    std::vector<THandler> handlers_;
};

// The file ids the component reads for the call meters.
inline constexpr std::uint16_t kSIMfileACM = 0x6F39;
inline constexpr std::uint16_t kSIMfileACMmax = 0x6F37;

// The availability of SIM access through "+CRSM".
enum : std::uint8_t {
    kSIMAccessUnknown = 0,
    kSIMAccessWorks = 1,
    kSIMAccessNotSupported = 2,
};

// One row of the table of known files; a row with id 0 ends the children of
// the DF or master file opened last.
struct TSIMfileRow {
    std::uint16_t id;
    std::string_view name;
    std::string_view description;
    std::string_view displayTemplate;
};

// The 71 rows the tree is built from.
std::span<const TSIMfileRow> SIMfileTable();

class VOrvModemPerifRecord_SIM {
public:
    VOrvModemPerifRecord_SIM() = default;
    VOrvModemPerifRecord_SIM(const VOrvModemPerifRecord_SIM&) = delete;
    VOrvModemPerifRecord_SIM& operator=(const VOrvModemPerifRecord_SIM&) = delete;

    // The first file with that id, or nullptr.
    VOrvSIMfile* FindFile(std::uint16_t Id) const;
    // FindFile, or a new file without a parent: a master file for ids 3Fxx, a
    // DF for 5Fxx and 7Fxx, an EF for the others. An empty name becomes "F"
    // and the id in four hexadecimal digits, an empty description the name.
    VOrvSIMfile& AddFile(std::uint16_t Id, std::string Name, std::string Description);
    // The EF of that id (added without a name when new); nullptr when the id
    // is a master file's or a DF's (3F00-3FFF, 5F00-5FFF, 7F00-7FFF) or
    // belongs to a file that is no EF.
    VOrvSIMfileE* GetEF(std::uint16_t Id);

    std::uint8_t Availability() const { return availability_; }
    void SetAvailability(std::uint8_t Value);
    // -1: no scan of the ids 1000h-1FFFh runs.
    int ScanPosition() const { return scanPosition_; }
    void SetScanPosition(int Value) { scanPosition_ = Value; }

    // Frees every file and builds the tree of known files again; the
    // availability becomes unknown.
    void Rebuild();

    // Every file, in creation order.
    const std::vector<std::unique_ptr<VOrvSIMfile>>& Files() const { return files_; }

    // Tells OnNotify: a file changed, or (nullptr) the tree did.
    void Notify(VOrvSIMfile* File) const {
        if (OnNotify) OnNotify(File);
    }
    std::function<void(VOrvSIMfile* File)> OnNotify;

private:
    std::unique_ptr<VOrvSIMfile> MakeFile(std::uint16_t Id, std::string Name, std::string Description,
                                          VOrvSIMfile* Parent, std::string_view DisplayTemplate);

    std::vector<std::unique_ptr<VOrvSIMfile>> files_;
    std::uint8_t availability_ = kSIMAccessUnknown;
    int scanPosition_ = -1;
};

}  // namespace qv

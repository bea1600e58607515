/*
 * Keeps the image of the SIM card's file system: Rebuild turns the table of known files into a
 * tree of master, dedicated and elementary files, and AddFile and GetEF add files outside the
 * tree. The class of each file comes only from the high byte of its id. A file's status is read
 * either as the GSM 11.11 response layout or, when it begins with 62h, as an FCP template through
 * ReadSIMfcp. An EF gathers its contents piece by piece in StoreContents, which tracks the bytes
 * read without a gap. Every change ends in the record's Notify, with the file or with nullptr for
 * the tree.
 */
#include "modem/sim_files.h"

#include <algorithm>
#include <array>

#include "core/hex_text.h"

namespace qv {

namespace {

// The known files: the master file with its EFs and DFs, DF Telecom, DF GSM
// with the DFs of other networks inside it, DF DCS1800 and DF IS-41.
constexpr std::array<TSIMfileRow, 71> kSIMfileRows = {{
    {0x3F00, "MF", "Master record", {}},
    {0x2F05, "EF ELP", "Extended Language Preference", ">xx><-xx"},
    {0x2FE2, "EF ICCID", "ICC Identification", "B"},
    {0x7F10, "DF Telecom", {}, {}},
    {0x6F3A, "EF ADN", "Abbreviated dialling numbers", "A,b,x,pppppppppp,x,x"},
    {0x6F3B, "EF FDN", "Fixed dialling numbers", "A,b,x,pppppppppp,x,x"},
    {0x6F3C, "EF SMS", "Short messages", "%i,X"},
    {0x6F3D, "EF CCP", "Capability configuration parameters", "xxxxxxxxxx,xxxx"},
    {0x6F40, "EF MSISDN", "MSISDN", "A,b,x,pppppppppp,x,x"},
    {0x6F42, "EF SMSP", "Short message service parameters", "A,x,xxpppppppppp,xxpppppppppp,x,x,x"},
    {0x6F43, "EF SMSS", "SMS status", "x,x> "},
    {0x6F44, "EF LND", "Last numbers dialled", "A,b,x,pppppppppp,x,x"},
    {0x6F47, "EF SMSR", "Short message status reports", "b,B"},
    {0x6F49, "EF SDN", "Service Dialling Numbers", "A,b,x,pppppppppp,x,x"},
    {0x6F4A, "EF EXT1", "Extension 1", "x,bbbbbbbbbbb,x"},
    {0x6F4B, "EF EXT2", "Extension 2", "x,bbbbbbbbbbb,x"},
    {0x6F4C, "EF EXT3", "Extension 3", "x,bbbbbbbbbbb,x"},
    {0x6F4D, "EF BDN", "Barred Dialling Numbers", "A,b,x,pppppppppp,x,x,x"},
    {0x6F4E, "EF EXT4", "Extension 4", "x,bbbbbbbbbbb,x"},
    {0, {}, {}, {}},
    {0x7F20, "DF Gsm", {}, {}},
    {0x5F30, "DF Iridium", {}, {}},
    {0, {}, {}, {}},
    {0x5F31, "DF GLOBALSTAR", {}, {}},
    {0, {}, {}, {}},
    {0x5F32, "DF ICO", {}, {}},
    {0, {}, {}, {}},
    {0x5F33, "DF ACeS", {}, {}},
    {0, {}, {}, {}},
    {0x5F40, "DF PCS1900", {}, {}},
    {0, {}, {}, {}},
    {0x6F05, "EF LP", "Language preference", "x<,x"},
    {0x6F07, "EF IMSI", "International Mobile Subscriber Identity", "x:B"},
    {0x6F20, "EF Kc", "Ciphering key Kc", "B,x"},
    {0x6F30, "EF PLMNsel", "PLMN selector", "(bb b)<>-(bb b)"},
    {0x6F31, "EF HPLMN", "HPLMN search period", "b"},
    {0x6F37, "EF ACMmax", "ACM maximum value", "3"},
    {0x6F38, "EF SST", "SIM service table", "xx<x"},
    {0x6F39, "EF ACM", "Accumulated call meter", "3"},
    {0x6F3E, "EF GID1", "Group Identifier Level 1", {}},
    {0x6F3F, "EF GID2", "Group Identifier Level 2", {}},
    {0x6F41, "EF PUCT", "Price per unit and currency table", "A,xb"},
    {0x6F45, "EF CBMI", "Cell broadcast message identifier selection", "bb<,bb"},
    {0x6F46, "EF SPN", "Service Provider Name", "x,A"},
    {0x6F48, "EF CBMID", "Cell Broadcast Message Identifier for Data Download", "xx<,xx"},
    {0x6F74, "EF BCCH", "Broadcast control channels", "bbbbbbbbbbbbbbbb"},
    {0x6F78, "EF ACC", "Access control class", "xx"},
    {0x6F7B, "EF FPLMN", "Forbidden PLMNs", "(bb b)-(bb b)-(bb b)-(bb b)"},
    {0x6F7E, "EF LOCI", "Location Information", "xxxx-(bb b,xx)-b,b"},
    {0x6FAD, "EF AD", "Administrative data", "x,xx"},
    {0x6FAE, "EF PHASE", "Phase identification", "1"},
    {0x6FB1, "EF VGCS", "Voice Group Call Service", "bbbb<,bbbb"},
    {0x6FB2, "EF VGCSS", "Voice Group Call Service", "bbbbbbb"},
    {0x6FB3, "EF VBS", "Voice Broadcast Service", "bbbb<,bbbb"},
    {0x6FB4, "EF VBSS", "Voice Broadcast Service Status", "bbbbbbb"},
    {0x6FB5, "EF eMLPP", "enhanced Multi Level Pre-emption and Priority", "x,x"},
    {0x6FB6, "EF AAeM", "Automatic Answer for eMLPP Service", "x"},
    {0x6FB7, "EF ECC", "Emergency Call Codes", "xxx<,xxx"},
    {0x6F50, "EF CBMIR", "Cell Broadcast Message identifier range selection", "xxxx<,xxxx"},
    {0x6F2C, "EF DCK", "De-personalization Control Keys", "xxxx,xxxx,xxxx,xxxx"},
    {0x6F32, "EF CNL", "Co-operative Network List", "(bb b bb b)<,(bb b bb b)"},
    {0x6F51, "EF NIA", "Network's Indication of Alerting", "x,A"},
    {0x6F52, "EF KcGPRS", "GPRS Ciphering key KcGPRS", "xxxxxxxx,x"},
    {0x6F53, "EF LOCIGPRS", "GPRS location information", "xxxx,xxx,(bb b,xx,b),x"},
    {0, {}, {}, {}},
    {0x7F21, "DF DCS1800", {}, {}},
    {0, {}, {}, {}},
    {0x7F22, "DF IS-41", {}, {}},
    {0, {}, {}, {}},
    {0, {}, {}, {}},
    {0, {}, {}, {}},
}};

enum class TSIMfileClass : std::uint8_t { Master, Dedicated, Elementary };

// Only the high byte decides the class: 3Fxx is the master file, 5Fxx and 7Fxx are DFs, and
// anything else, 2Fxx and 0 included, counts as an EF; for example 6F39h has high byte 6Fh and is
// an EF.
TSIMfileClass ClassOfId(std::uint16_t id) {
    const unsigned high = id >> 8;
    if (high == 0x3F) return TSIMfileClass::Master;
    if (high == 0x5F || high == 0x7F) return TSIMfileClass::Dedicated;
    return TSIMfileClass::Elementary;
}

// Splits the id into its high and low byte so that BinToHex yields exactly four digits, for
// example 1000h gives "1000".
std::string FourHexDigits(std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return BinToHex(bytes, 2);
}

// An access condition of GSM 11.11: ALWays, CHV1, CHV2, Reserved, NEVer or
// an administrative level.
std::string AccessCondition(unsigned level) {
    // Level is one nibble, 0 to 15; the levels 4 to 14 that have no letter are printed as their
    // number, for example 5 gives "5".
    switch (level) {
    case 0: return "A";
    case 1: return "1";
    case 2: return "2";
    case 3: return "R";
    case 15: return "N";
    default: return std::to_string(level);
    }
}

// A code's remaining attempts: "-" while not initialised, "X" when blocked.
std::string CodeStatus(std::uint8_t status) {
    // Bit 7 clear means the code is not initialised; otherwise the low nibble holds the attempts
    // left, so 83h gives "3", 80h gives "X" and 03h gives "-".
    if ((status & 0x80) == 0) return "-";
    const unsigned left = status & 0x0F;
    return left == 0 ? "X" : std::to_string(left);
}

std::string_view StructureName(VOrvSIMfileStructure structure) {
    switch (structure) {
    case vsfsTransparent: return "transparent";
    case vsfsLinearFixed: return "linear";
    case vsfsCyclic: return "cyclic";
    default: return "_unknown";
    }
}

// A BER-TLV length at Pos (one byte, or 81h/82h and one or two bytes).
bool ReadTlvLength(std::string_view s, std::size_t& pos, std::size_t& length) {
    // On failure pos may already be one past the first length byte. For example the bytes 82 01 00
    // give n = 2 and a length of 0100h = 256, with pos moved on by three. 80h (n = 0), 83h and
    // above, and a count cut off by the end all fail.
    if (pos >= s.size()) return false;
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t first = at(pos++);
    if (first < 0x80) {
        length = first;
        return true;
    }
    const std::size_t n = first & 0x7F;
    if (n == 0 || n > 2 || pos + n > s.size()) return false;
    length = 0;
    for (std::size_t i = 0; i < n; ++i) length = length * 256 + at(pos++);
    return true;
}

}  // namespace

// The span views the constexpr array, which lives for the whole program.
std::span<const TSIMfileRow> SIMfileTable() { return kSIMfileRows; }

// ------------------------------------------------------------------- FCP

VOrvSIMfileStructure TSIMfcp::Structure() const {
    // A DF has no structure, so the DF test comes first. Only the low three bits of the descriptor
    // count, for example 42h gives 2, linear fixed.
    if (!hasDescriptor || IsDF()) return vsfsUnknown;
    switch (descriptor & 0x07) {
    case 1: return vsfsTransparent;
    case 2: return vsfsLinearFixed;
    case 6: return vsfsCyclic;
    default: return vsfsUnknown;
    }
}

bool ReadSIMfcp(std::string_view Status, TSIMfcp& Fcp) {
    // Resetting first means a false return or an early stop leaves no fields from an earlier call.
    Fcp = {};
    if (Status.empty() || static_cast<std::uint8_t>(Status[0]) != 0x62) return false;
    std::size_t pos = 1;
    std::size_t length = 0;
    // A template whose own length cannot be read still counts as FCP, with every field unknown.
    if (!ReadTlvLength(Status, pos, length)) return true;
    // The end is clipped to the status, so a template length larger than the data never reads past
    // it.
    const std::size_t end = std::min(Status.size(), pos + length);
    while (pos < end) {
        const std::uint8_t tag = static_cast<std::uint8_t>(Status[pos++]);
        std::size_t n = 0;
        // A tag whose length cannot be read or runs past the end stops the scan; the tags read
        // before it are kept.
        if (!ReadTlvLength(Status, pos, n) || pos + n > end) break;
        const std::string_view v = Status.substr(pos, n);
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(v[i]); };
        pos += n;
        switch (tag) {
        case 0x82:
            if (n < 1) break;
            Fcp.hasDescriptor = true;
            Fcp.descriptor = byte(0);
            // For example 82 05 42 21 00 1C 0A gives descriptor 42h and record length 001Ch = 28.
            if (n >= 4) Fcp.recordLength = static_cast<std::uint16_t>(byte(2) << 8 | byte(3));
            break;
        case 0x83:
            if (n != 2) break;
            Fcp.hasId = true;
            Fcp.fileId = static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
            break;
        case 0x80:
            if (n < 1 || n > 4) break;
            Fcp.hasSize = true;
            Fcp.size = 0;
            // The size is big-endian over one to four bytes, for example 80 02 01 F4 gives 500.
            for (std::size_t i = 0; i < n; ++i) Fcp.size = Fcp.size << 8 | byte(i);
            break;
        default: break;
        }
    }
    // The result is true even when no tag was usable; the has-flags tell what was found.
    return true;
}

// ------------------------------------------------------------------ files

VOrvSIMfile::VOrvSIMfile(VOrvModemPerifRecord_SIM& Record, std::uint16_t FileId, std::string Name,
                         std::string Description, VOrvSIMfile* Parent)
    : record_(&Record), fileId_(FileId), name_(std::move(Name)), description_(std::move(Description)),
      parent_(Parent) {}

void VOrvSIMfile::SetStatus(std::string_view HexText) {
    // The status is stored and the request cleared before Notify, so listeners already see the new
    // state.
    status_ = HexToBin(HexText);
    statusRequest_ = false;
    record_->Notify(this);
}

std::string VOrvSIMfile::GetDescription() const { return "Generic SIM file"; }

std::uint8_t VOrvSIMfile::Byte(std::size_t Position) const {
    return Position < status_.size() ? static_cast<std::uint8_t>(status_[Position]) : 0;
}

std::uint16_t VOrvSIMfile::Word(std::size_t Position) const {
    // Both bytes must lie inside the status, otherwise the result is 0 and not half a value.
    if (Position + 1 >= status_.size()) return 0;
    return static_cast<std::uint16_t>(Byte(Position) << 8 | Byte(Position + 1));
}

bool VOrvSIMfile::IsFcp() const { return !status_.empty() && static_cast<std::uint8_t>(status_[0]) == 0x62; }

std::string VOrvSIMfile::FcpDescription() const {
    TSIMfcp fcp;
    ReadSIMfcp(status_, fcp);
    // The id comes from tag 83 when present, otherwise from the file itself.
    const std::uint16_t id = fcp.hasId ? fcp.fileId : fileId_;
    if (fcp.IsDF()) return "DF, fileid=" + FourHexDigits(id);
    // Without a descriptor, only the C++ class says DF or EF; the master file counts as a DF here
    // because it derives from VOrvSIMfileD.
    if (!fcp.hasDescriptor) return dynamic_cast<const VOrvSIMfileD*>(this) ? "DF, status unknown" : "EF, status unknown";
    return "size: " + std::to_string(fcp.size) + ", fileid=" + FourHexDigits(id) + ", " +
           std::string(StructureName(fcp.Structure())) + ", recLen=" + std::to_string(fcp.recordLength);
}

std::string VOrvSIMfileD::GetDescription() const {
    if (IsFcp()) return FcpDescription();
    // The GSM 11.11 layout needs 16 bytes: free memory at bytes 2 and 3, the id at 4 and 5, and
    // the counts of DFs and EFs at 14 and 15.
    if (status_.size() < 16) return "DF, status unknown";
    std::string text = "Free=" + std::to_string(Word(2)) + ", fileid=" + FourHexDigits(Word(4)) +
                       ", DFs=" + std::to_string(Byte(14)) + ", EFs=" + std::to_string(Byte(15));
    if (status_.size() > 16) {
        // The codes' status bytes, each code (P) followed by its unblocking
        // code (U).
        text += ", Attempts: [";
        // Byte 16 counts the codes, and each code has two status bytes from byte 18 on. For
        // example a count of 2 with 83 8A 80 00 gives "P1=3 U1=10 P2=X U2=-"; the loop also stops
        // at the end of the status.
        const std::size_t items = 2u * Byte(16);
        for (std::size_t i = 0; i < items && 18 + i < status_.size(); ++i) {
            if (i > 0) text += ' ';
            text += i % 2 == 0 ? 'P' : 'U';
            text += std::to_string(i / 2 + 1) + "=" + CodeStatus(Byte(18 + i));
        }
        text += ']';
    }
    return text;
}

VOrvSIMfileE::VOrvSIMfileE(VOrvModemPerifRecord_SIM& Record, std::uint16_t FileId, std::string Name,
                           std::string Description, VOrvSIMfile* Parent, std::string DisplayTemplate)
    : VOrvSIMfile(Record, FileId, std::move(Name), std::move(Description), Parent),
      displayTemplate_(std::move(DisplayTemplate)) {}

std::string VOrvSIMfileE::GetDescription() const {
    if (IsFcp()) return FcpDescription();
    // The EF layout needs 15 bytes: access nibbles in bytes 8 to 10, the file status in byte 11,
    // the structure in 13 and the record length in 14. For example a byte 8 of 12h gives R=1 W=2.
    if (status_.size() < 15) return "EF, status unknown";
    const std::uint8_t readUpdate = Byte(8), increase = Byte(9), rehabInval = Byte(10);
    std::string text = "size: " + std::to_string(Word(2)) + ", fileid=" + FourHexDigits(Word(4)) +
                       ", access=[R=" + AccessCondition(readUpdate >> 4) + " W=" + AccessCondition(readUpdate & 15) +
                       " I=" + AccessCondition(increase >> 4) + " U=" + AccessCondition(rehabInval >> 4) +
                       " D=" + AccessCondition(rehabInval & 15);
    // Bit 0 of byte 11 clear marks the file as invalidated.
    text += (Byte(11) & 1) ? "], " : "], INVALID, ";
    text += StructureName(Structure());
    return text + ", recLen=" + std::to_string(Byte(14));
}

void VOrvSIMfileE::RequestContents() {
    // The status is asked for only while none is held. Setting readFromStart_ to 1 keeps
    // IsComplete false until a fresh piece from offset 0 arrives.
    if (status_.empty()) RequestStatus();
    readFromStart_ = 1;
    contentsRequest_ = true;
}

VOrvSIMfileStructure VOrvSIMfileE::Structure() const {
    if (IsFcp()) {
        TSIMfcp fcp;
        ReadSIMfcp(status_, fcp);
        return fcp.Structure();
    }
    // This coding differs from FCP: in byte 13, 0 is transparent, 1 is linear fixed and 3 is
    // cyclic.
    if (status_.size() < 14) return vsfsUnknown;
    switch (Byte(13)) {
    case 0: return vsfsTransparent;
    case 1: return vsfsLinearFixed;
    case 3: return vsfsCyclic;
    default: return vsfsUnknown;
    }
}

int VOrvSIMfileE::FileSize() const {
    if (IsFcp()) {
        TSIMfcp fcp;
        ReadSIMfcp(status_, fcp);
        // An FCP size can take 32 bits; it is clamped to the largest int.
        return static_cast<int>(std::min<std::uint32_t>(fcp.size, 0x7FFFFFFF));
    }
    return status_.size() < 4 ? 0 : Word(2);
}

int VOrvSIMfileE::RecordLength() const {
    if (IsFcp()) {
        TSIMfcp fcp;
        ReadSIMfcp(status_, fcp);
        // A transparent file reports record length 0 even when tag 82 carries one, because
        // IsComplete uses 0 to mean it should compare against the whole file size.
        return fcp.Structure() == vsfsTransparent ? 0 : fcp.recordLength;
    }
    return status_.size() < 15 ? 0 : Byte(14);
}

std::uint32_t VOrvSIMfileE::Value(std::size_t Position) const {
    // All three bytes must lie inside the contents.
    if (Position + 2 >= contents_.size()) return 0;
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(contents_[i])); };
    return at(Position) << 16 | at(Position + 1) << 8 | at(Position + 2);
}

bool VOrvSIMfileE::IsComplete() const {
    if (readFromStart_ != 0) return false;
    const int recordLength = RecordLength();
    // For example a transparent 10-byte file is complete at readLength_ 10, and a linear file with
    // 28-byte records is complete once 28 bytes are read.
    if (recordLength == 0) return readLength_ == FileSize();
    return readLength_ >= recordLength;
}

void VOrvSIMfileE::StoreContents(std::uint32_t Time, int Offset, std::string_view HexText) {
    // An offset past the held contents is dropped, which keeps the contents without gaps; an
    // offset equal to their size appends.
    if (Offset < 0 || static_cast<std::size_t>(Offset) > contents_.size()) return;
    const std::string piece = HexToBin(HexText);
    const int length = static_cast<int>(piece.size());
    const int end = Offset + length;
    // The flag falls only when a piece starts before it and reaches it: with readFromStart_ 1, a
    // piece at offset 0 of two bytes or more sets it to 0, while a one-byte piece does not.
    if (readFromStart_ > Offset && end - 1 >= readFromStart_) readFromStart_ = Offset;
    // The gap-free length grows only when the piece starts at or before its end and goes past it,
    // for example readLength_ 10 with a 6-byte piece at offset 8 becomes 14.
    if (readLength_ >= Offset && readLength_ < end) readLength_ = end;
    // Offset is at most the old size, so after growing, the replace covers every new byte.
    if (static_cast<std::size_t>(end) > contents_.size()) contents_.resize(static_cast<std::size_t>(end));
    contents_.replace(static_cast<std::size_t>(Offset), piece.size(), piece);
    lastUpdate_ = Time;
    // While the file stays complete, each later store moves the completion time on.
    if (IsComplete()) completion_ = Time;
    // While FileSize is still 0 (not known), the first store already clears the request.
    if (readLength_ >= FileSize()) contentsRequest_ = false;
    // The change handlers run in registration order, before the record notifies.
    for (std::size_t i = 0; i < handlers_.size(); ++i)
        if (handlers_[i].proc) handlers_[i].proc(*this);
    record_->Notify(this);
}

void VOrvSIMfileE::AddChangeHandler(const void* Key, TChangeProc Proc) {
    // A duplicate key keeps the first Proc, and the new one is discarded.
    for (const auto& h : handlers_)
        if (h.key == Key) return;
    handlers_.push_back({Key, std::move(Proc)});
}

// ----------------------------------------------------------------- record

std::unique_ptr<VOrvSIMfile> VOrvModemPerifRecord_SIM::MakeFile(std::uint16_t Id, std::string Name,
                                                                std::string Description, VOrvSIMfile* Parent,
                                                                std::string_view DisplayTemplate) {
    // Only an EF receives the display template; the master file and DFs drop it.
    switch (ClassOfId(Id)) {
    case TSIMfileClass::Master:
        return std::make_unique<VOrvSIMfileM>(*this, Id, std::move(Name), std::move(Description), Parent);
    case TSIMfileClass::Dedicated:
        return std::make_unique<VOrvSIMfileD>(*this, Id, std::move(Name), std::move(Description), Parent);
    case TSIMfileClass::Elementary: break;
    }
    return std::make_unique<VOrvSIMfileE>(*this, Id, std::move(Name), std::move(Description), Parent,
                                          std::string(DisplayTemplate));
}

VOrvSIMfile* VOrvModemPerifRecord_SIM::FindFile(std::uint16_t Id) const {
    // This is a linear search in creation order, and the first match wins.
    for (const auto& f : files_)
        if (f->FileId() == Id) return f.get();
    return nullptr;
}

VOrvSIMfile& VOrvModemPerifRecord_SIM::AddFile(std::uint16_t Id, std::string Name, std::string Description) {
    if (VOrvSIMfile* found = FindFile(Id)) return *found;
    // For example id 1000h gets the name "F1000".
    if (Name.empty()) {
        Name.assign(1, 'F');
        Name += FourHexDigits(Id);
    }
    if (Description.empty()) Description = Name;
    // A file added here has no parent and joins no children list, so it sits outside the tree.
    files_.push_back(MakeFile(Id, std::move(Name), std::move(Description), nullptr, {}));
    VOrvSIMfile& added = *files_.back();
    Notify(nullptr);
    return added;
}

VOrvSIMfileE* VOrvModemPerifRecord_SIM::GetEF(std::uint16_t Id) {
    // The class check comes first, so an id of a master file or DF never creates a file here.
    if (ClassOfId(Id) != TSIMfileClass::Elementary) return nullptr;
    if (VOrvSIMfile* found = FindFile(Id)) return dynamic_cast<VOrvSIMfileE*>(found);
    // AddFile creates a VOrvSIMfileE for an EF-class id, and the case where a file was found was
    // handled above.
    return static_cast<VOrvSIMfileE*>(&AddFile(Id, {}, {}));
}

void VOrvModemPerifRecord_SIM::SetAvailability(std::uint8_t Value) {
    // Setting the same value again sends no notification.
    if (Value == availability_) return;
    availability_ = Value;
    Notify(nullptr);
}

void VOrvModemPerifRecord_SIM::Rebuild() {
    // Every file is freed, so each pointer to an older file becomes invalid.
    files_.clear();
    files_.reserve(kSIMfileRows.size());
    // The availability is reset without its own notification; the one at the end covers it.
    availability_ = kSIMAccessUnknown;
    // Each level runs to the row with id 0 that ends it; a master file or DF
    // opens the level of its children.
    std::size_t row = 0;
    // The lambda takes itself so it can recurse, and all levels share row. A nested call uses up
    // its children and their closing 0 row, and its caller then goes on after them. For example MF
    // opens a level, DF Telecom nests its fifteen EFs until the 0 row, and the trailing 0 rows
    // close IS-41, then MF, then the top level.
    const auto build = [&](auto& self, VOrvSIMfile* parent) -> void {
        while (row < kSIMfileRows.size()) {
            const TSIMfileRow& r = kSIMfileRows[row++];
            if (r.id == 0) return;
            files_.push_back(MakeFile(r.id, std::string(r.name), std::string(r.description), parent, r.displayTemplate));
            VOrvSIMfile* file = files_.back().get();
            // children_ is reachable here because the record is a friend of VOrvSIMfile.
            if (parent) parent->children_.push_back(file);
            // Only the master file and DFs open a level; EF rows stay on the current one.
            if (ClassOfId(r.id) != TSIMfileClass::Elementary) self(self, file);
        }
    };
    build(build, nullptr);
    // A single tree notification follows the whole build.
    Notify(nullptr);
}

}  // namespace qv

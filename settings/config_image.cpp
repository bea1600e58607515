#include "settings/config_image.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sstream>

#include "core/format.h"
#include "platform/atomic_file.h"
#include "settings/setting.h"

namespace qv {
namespace {

constexpr TColor kColorRed = RGBColor(255, 0, 0);
constexpr TColor kColorBlue = RGBColor(0, 0, 255);
constexpr TColor kColorPurple = RGBColor(128, 0, 128);

// Replaces `target` with `bytes` so that a reader sees the old file or the
// new one, never a part. An existing file keeps its mode; a new one is the
// owner's alone, since a dump holds PINs and access codes.
bool ReplaceFileAtomically(const std::filesystem::path& target, const std::string& bytes) {
    AtomicFileWriter file(target);
    file.SetNewFileMode(0600);
    return file.Open() && file.Write(bytes) && file.Commit();
}

}  // namespace

// --- VConfigByteArray_EEPROMid ----------------------------------------------

std::uint8_t VConfigByteArray_EEPROMid::setSize(int memorySize, IMessageSink& messages) {
    if (memorySize == 0) return 255;
    for (int k = 0; k <= 9; ++k) {
        if (memorySize == 128 << k) return static_cast<std::uint8_t>(k);
    }
    for (int k = 0; k <= 11; ++k) {
        if (memorySize == 96 << k) return static_cast<std::uint8_t>(16 + k);
    }
    messages.ShowDeveloperError("VConfigByteArray.EEPROMid.setSize: bad size");
    return 0;
}

std::uint32_t VConfigByteArray_EEPROMid::GetId() const {
    return static_cast<std::uint32_t>(IdHigh) << 16 | static_cast<std::uint32_t>(IdMiddle) << 8 | IdLow;
}

std::array<std::uint8_t, VConfigByteArray_EEPROMid::kHeaderBytes>
VConfigByteArray_EEPROMid::HeaderBytes() const {
    return {SizeCode,
            IdLow,
            IdMiddle,
            IdHigh,
            VersionMinor,
            VersionMajor,
            Reserved[0],
            Reserved[1],
            static_cast<std::uint8_t>(DataLength & 0xFF),
            static_cast<std::uint8_t>(DataLength >> 8 & 0xFF),
            static_cast<std::uint8_t>(DataLength >> 16 & 0xFF),
            static_cast<std::uint8_t>(DataLength >> 24 & 0xFF)};
}

bool VConfigByteArray_EEPROMid::LoadFromFile(std::istream& in) {
    std::uint8_t word[2];
    if (!in.read(reinterpret_cast<char*>(word), 2)) return false;
    HeaderSize = static_cast<std::uint16_t>(word[0] | word[1] << 8);
    const int k = HeaderSize >= kHeaderBytes ? kHeaderBytes : kShortHeaderBytes;
    std::uint8_t b[kHeaderBytes] = {};
    if (!in.read(reinterpret_cast<char*>(b), k)) return false;
    SizeCode = b[0];
    IdLow = b[1];
    IdMiddle = b[2];
    IdHigh = b[3];
    VersionMinor = b[4];
    VersionMajor = b[5];
    DataLength = 0;
    if (k == kHeaderBytes) {
        Reserved = {b[6], b[7]};
        DataLength = static_cast<std::uint32_t>(b[8]) | static_cast<std::uint32_t>(b[9]) << 8 |
                     static_cast<std::uint32_t>(b[10]) << 16 | static_cast<std::uint32_t>(b[11]) << 24;
        // The data always begins right after the header, however long it is.
        in.seekg(2 + HeaderSize, std::ios::beg);
    }
    return true;
}

bool VConfigByteArray_EEPROMid::SaveToFile(std::ostream& out) {
    const std::uint8_t word[2] = {static_cast<std::uint8_t>(HeaderSize & 0xFF),
                                  static_cast<std::uint8_t>(HeaderSize >> 8)};
    if (!out.write(reinterpret_cast<const char*>(word), 2)) return false;
    const auto bytes = HeaderBytes();
    return static_cast<bool>(out.write(reinterpret_cast<const char*>(bytes.data()), kHeaderBytes));
}

// --- VConfigByteArray: sizes and bytes ---------------------------------------

VConfigByteArray::VConfigByteArray(const TImageServices& services)
    : services_(services), Root(std::make_unique<VEepSettingGroup>(services.Messages, "topest settings")) {
    TakeTransferOptions();
    TakeLayoutOptions();
}

VConfigByteArray::~VConfigByteArray() = default;

void VConfigByteArray::SetAllocSize(int n) {
    if (n == AllocSize || n < 0) return;
    const auto size = static_cast<size_t>(n);
    Mirror.resize(size, 255);
    Showing.resize(size, 255);
    MirrorState.resize(size, 0);
    ShowingState.resize(size, 0);
    AllocSize = n;
}

void VConfigByteArray::Grow() {
    const long long b = AllocSize >= 64 ? 4LL * AllocSize - 1 : 128;
    long long size = 1;
    while (size * 2 <= b) size *= 2;
    SetAllocSize(static_cast<int>(std::min<long long>(size, INT_MAX)));
}

void VConfigByteArray::EnsurePosition(int pos) {
    while (pos >= AllocSize) Grow();
}

void VConfigByteArray::SetMemorySize(int n) {
    MemorySize = n;
    Root->MarkChanged();
}

bool VConfigByteArray::SetConfigLength(int n) {
    ConfigLength = n;
    return true;
}

void VConfigByteArray::SetMirrorByte(int pos, std::uint8_t value, int kind) {
    if (pos < 0) return;
    EnsurePosition(pos);
    const auto p = static_cast<size_t>(pos);
    if (ReadCheck && kind != mrkConfirmed) {
        switch (MirrorState[p]) {
            case 0:
                Mirror[p] = value;
                MirrorState[p] = 1;
                break;
            case 1:
                if (value != Mirror[p] || kind == mrkWritten) {
                    Mirror[p] = value;
                } else {
                    MirrorState[p] = 2;
                }
                break;
            default:
                if (value != Mirror[p]) {
                    Mirror[p] = value;
                    MirrorState[p] = 1;
                }
                break;
        }
    } else {
        Mirror[p] = value;
        MirrorState[p] = 2;
    }
}

std::uint8_t VConfigByteArray::GetMirrorByte(int pos) const {
    if (pos < 0 || pos >= AllocSize || MirrorState[static_cast<size_t>(pos)] == 0) return 0;
    return Mirror[static_cast<size_t>(pos)];
}

void VConfigByteArray::setShowingByte(int pos, std::uint8_t value) {
    if (pos < 0) return;
    EnsurePosition(pos);
    if (pos >= ConfigLength) ConfigLength = pos + 1;
    const auto p = static_cast<size_t>(pos);
    if (ShowingState[p] == 2) {
        services_.Messages.ShowDeveloperError("VConfigByteArray.setShowingByte: uz je valid");
    }
    Showing[p] = value;
    ShowingState[p] = 2;
}

void VConfigByteArray::ReplaceShowingByte(int pos, std::uint8_t value) {
    if (pos < 0) return;
    EnsurePosition(pos);
    ShowingState[static_cast<size_t>(pos)] = 0;
    setShowingByte(pos, value);
}

std::uint8_t VConfigByteArray::GetShowingByte(int pos) const {
    // The used length may run ahead of the arrays (it is set from a measure).
    if (pos < 0 || pos >= ConfigLength || pos >= AllocSize) return 255;
    const auto p = static_cast<size_t>(pos);
    return ShowingState[p] == 2 ? Showing[p] : 255;
}

std::uint8_t VConfigByteArray::GetByte(TByteStatus mask, int pos) const {
    return mask == bsMirrorValid ? GetMirrorByte(pos) : GetShowingByte(pos);
}

int VConfigByteArray::GetByteStatus(int pos) const {
    if (pos < 0) return 0;
    if (pos >= AllocSize) return bsInMemory | bsToRead;
    const auto p = static_cast<size_t>(pos);
    const int mirror = MirrorState[p];
    const bool showing = ShowingState[p] == 2;
    int status = mirror == 2 ? bsMirrorValid : mirror == 1 ? bsReadOnce : 0;
    if (showing) status |= bsShowingValid;
    if (pos >= MemorySize) return status;
    status |= bsInMemory;
    if (showing) status |= bsShowingInMemory;
    if ((!showing && mirror != 2) || (showing && mirror == 1 && Mirror[p] == Showing[p])) {
        status |= bsToRead;
    }
    if (showing && (mirror == 0 || Mirror[p] != Showing[p])) status |= bsToWrite;
    return status;
}

void VConfigByteArray::ClearMirrorState(int pos) {
    if (pos >= 0 && pos < ConfigLength && pos < AllocSize) MirrorState[static_cast<size_t>(pos)] = 0;
}

void VConfigByteArray::ForgetMirrorByte(int pos) {
    if (pos >= 0 && pos < AllocSize) MirrorState[static_cast<size_t>(pos)] = 0;
}

void VConfigByteArray::ClearMirrorStates() {
    std::fill(MirrorState.begin(), MirrorState.end(), 0);
    TakeTransferOptions();
}

void VConfigByteArray::TakeTransferOptions() {
    const IConfigOptions& options = services_.Options;
    ReadCheck = options.ReadCheckOption() || options.UserLevel() == 0;
}

void VConfigByteArray::ClearShowingStates() { std::fill(ShowingState.begin(), ShowingState.end(), 0); }

// --- Layout passes ----------------------------------------------------------

int VConfigByteArray::Interpret() { return InterpretImage(*this, -1); }

void VConfigByteArray::ShowTextsError(const char* key, std::u32string_view builtIn) const {
    services_.Messages.ShowError(services_.Texts.Text("Texts", key, BuiltInText(builtIn)));
}

void VConfigByteArray::ShowFileFault(const char* key, std::u32string_view builtIn,
                                     std::initializer_list<TMsgArg> args) const {
    services_.Messages.ShowError(FormatMsg(services_.Texts.Text("Texts", key, BuiltInText(builtIn)), args));
}

void VConfigByteArray::TakeLayoutOptions() { SpoilCrc = services_.Options.SpoilCrcOption(); }

int VConfigByteArray::InterpretImage(VConfigByteArray& bytes, int expectedLength) {
    VSettingTop* top = services_.Device.Settings();
    // A refused dump leaves every setting as it was; a failed read brings
    // the committed values back.
    const bool fromFile = expectedLength >= 0;
    const auto refuse = [&] {
        if (top && !fromFile) top->RequestRevert();
        return -1;
    };
    // Measured twice: pointers pick their addresses up in the first pass, so
    // the groups they address measure right only in the second.
    bool error = false;
    Root->Measure(bytes, 0, error, bsShowingValid);
    error = false;
    const int length = Root->Measure(bytes, 0, error, bsShowingValid);
    if (error) {
        ShowTextsError("ErrorReadingEep", U"Chyba při Interpretaci nastavení zařízení");
        return refuse();
    }
    // Bytes the layout does not account for: refused before anything is
    // loaded into the settings.
    if (fromFile && length != expectedLength) {
        ShowFileFault("EepLayoutLength", U"Nastavení v souboru zabírá %1 bajtů, soubor jich obsahuje %2.",
                      {static_cast<long long>(length), static_cast<long long>(expectedLength)});
        return refuse();
    }
    // The parse changes the settings as it goes: only a complete one stays.
    VSettingTop::TLoadGuard guard(top);
    int position = 0;
    if (Root->Parse(bytes, position, length) == TParseResult::Failed || position != length) {
        guard.Undo();
        ShowTextsError("ErrorReadingEep", U"Chyba při interpretaci nastavení zařízení");
        return refuse();
    }
    // Groups that a dump's pointers let overlap are each laid out on their
    // own: a dump that cannot be laid out in the memory again (nor written,
    // nor saved as a dump that loads) is refused.
    bool measured = false;
    if (fromFile) MeasureWrite(measured);
    if (fromFile && MeasureWrite(measured) > MemorySize) {
        guard.Undo();
        ShowTextsError("ConfigLong", U"Nastavení se nevejde do paměti zařízení!");
        return refuse();
    }
    guard.Keep();
    // What the device or the file holds is no edit of the user's.
    VSettingTop::TQuiet quiet(top);
    if (top) top->RequestCommit();
    return length;
}

bool VConfigByteArray::mirror2Showing() {
    for (int pos = 0; pos < AllocSize; ++pos) {
        const auto p = static_cast<size_t>(pos);
        if (MirrorState[p] != 2) continue;
        if (ShowingState[p] != 2) {
            setShowingByte(pos, Mirror[p]);
        } else if (Showing[p] != Mirror[p]) {
            services_.Messages.ShowDeveloperError(
                "VConfigByteArray.mirror2Showing: mirror and showing valid, but not equal");
        }
    }
    Root->MarkChanged();
    const int length = Interpret();
    ConfigLength = std::max(length, 0);
    return length >= 0;
}

int VConfigByteArray::GetExpectedLength() {
    bool error = false;
    int length = Root->Measure(*this, 0, error, bsMirrorValid);
    // A read measures before all its bytes are in: up to the first byte
    // still missing.
    if (error) ++length;
    return std::min(length, MemorySize);
}

int VConfigByteArray::MeasureWrite(bool& ok) {
    int position = 0;
    ok = Root->Write(*this, position, true);
    return position;
}

bool VConfigByteArray::BuildLayout(bool force, bool clearHead) {
    TakeLayoutOptions();
    // Two measuring passes: the first teaches every pointer its group's
    // address, the second runs with those addresses in place.
    bool measured = false;
    MeasureWrite(measured);
    const int end = MeasureWrite(measured);
    if (!force && end > MemorySize) {
        ShowTextsError("ConfigLong", U"Nastavení se nevejde do paměti zařízení!");
        return false;
    }
    services_.View.MarkWriteButton(!measured);
    // The used-length fields are written before the bytes they count: they
    // must carry the length of this layout, not of an earlier one.
    ConfigLength = end;

    // A rehearsal checks every pointer against its measured address and is
    // discarded.
    ClearShowingStates();
    int position = 0;
    const bool rehearsed = Root->Write(*this, position, false);
    ClearShowingStates();
    if (!rehearsed) return false;

    bool written = false;
    {
        VSettingTop::TBusy busy(services_.Device.Settings());
        position = 0;
        written = Root->Write(*this, position, false);
    }
    if (clearHead && position >= HeaderLength) {
        // The head is sent last; until then it goes out as zeros.
        if (HeaderLength > 0) EnsurePosition(HeaderLength - 1);
        for (int pos = 0; pos < HeaderLength; ++pos) {
            ShowingState[static_cast<size_t>(pos)] = 0;
            setShowingByte(pos, 0);
        }
    }
    return written;
}

void VConfigByteArray::UpdateMemoryLabels() {
    const bool changed = Root->IsChanged();
    Root->ClearDirty();
    if (!changed) return;
    bool ok = false;
    const int end = MeasureWrite(ok);
    services_.View.MarkWriteButton(!ok);
    ConfigLength = end;
    TColor color = kColorPurple;
    if (end > MemorySize) {
        color = kColorRed;
    } else if (100LL * end <= 98LL * MemorySize) {
        color = kColorBlue;
    }
    services_.View.ShowMemoryLabels(MemorySize, ConfigLength, MemorySize - ConfigLength, color);
}

void VConfigByteArray::SetDeviceId(std::uint32_t id, int major, int minor) {
    EEPROMid.IdLow = static_cast<std::uint8_t>(id & 0xFF);
    EEPROMid.IdMiddle = static_cast<std::uint8_t>(id >> 8 & 0xFF);
    EEPROMid.IdHigh = static_cast<std::uint8_t>(id >> 16 & 0xFF);
    EEPROMid.VersionMinor = static_cast<std::uint8_t>(minor);
    EEPROMid.VersionMajor = static_cast<std::uint8_t>(major);
    services_.View.ShowDevice(services_.Device.GetDeviceName(id, major * 256 + minor),
                              std::to_string(major) + "." + std::to_string(minor));
}

void VConfigByteArray::NewRoot(const std::string& name) {
    Root = std::make_unique<VEepSettingGroup>(services_.Messages, name);
}

void VConfigByteArray::ResetForPlug(std::uint8_t variant) {
    HeaderLength = 0;
    LengthByPointer = false;
    OutputTextsNeedName = true;
    DeviceVariant = variant;
}

// --- Dump files -------------------------------------------------------------

bool VConfigByteArray::LoadFromEepFile(const std::filesystem::path& file) {
    EepError = TEepFileError::None;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        EepError = TEepFileError::CannotOpen;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    if (fileSize < 0) {
        EepError = TEepFileError::CannotOpen;
        return false;
    }

    VConfigByteArray_EEPROMid header;
    if (!header.LoadFromFile(in)) {
        EepError = TEepFileError::BadHeader;
        ShowFileFault("EepHeaderCut", U"Soubor je kratší než jeho hlavička.");
        return false;
    }
    // Everything is checked and read before the controller plugs a device
    // module: a damaged file leaves the current configuration alone, and is
    // told by what is wrong in it rather than by the device it names. The
    // data is the header's count of bytes right after it: fewer is a cut
    // file; what follows them is no part of the dump (dumps that carry more
    // have always loaded) and is left unread.
    const std::streamoff dataStart = 2 + static_cast<std::streamoff>(header.HeaderSize);
    const long long following = std::max<long long>(0, fileSize - dataStart);
    const std::uint32_t n = header.DataLength;
    if (header.HeaderSize < VConfigByteArray_EEPROMid::kHeaderBytes) {
        EepError = TEepFileError::BadDataLength;
        ShowFileFault("EepHeaderNoLength", U"Hlavička souboru neudává délku dat.");
        return false;
    }
    if (static_cast<long long>(n) > MemorySize) {
        EepError = TEepFileError::BadDataLength;
        ShowFileFault("EepDataTooLong", U"Hlavička souboru udává %1 bajtů dat, paměť zařízení jich pojme %2.",
                      {static_cast<long long>(n), static_cast<long long>(MemorySize)});
        return false;
    }
    if (static_cast<long long>(n) > following) {
        EepError = TEepFileError::BadDataLength;
        ShowFileFault("EepDataLength", U"Hlavička souboru udává %1 bajtů dat, za ní jich v souboru následuje %2.",
                      {static_cast<long long>(n), following});
        return false;
    }
    if (n == 0) {
        EepError = TEepFileError::BadDataLength;
        ShowFileFault("EepNoData", U"Soubor neobsahuje žádná data nastavení.");
        return false;
    }
    std::string data(n, '\0');
    if (!in.read(data.data(), static_cast<std::streamsize>(n))) {
        EepError = TEepFileError::CannotOpen;
        return false;
    }

    IDeviceDecisions& device = services_.Device;
    device.AdjustEEPROMid(header);
    if (device.PlugMemoryMap(header.GetId(), header.VersionMajor, header.VersionMinor, false)) {
        EepError = TEepFileError::Refused;
        return false;
    }
    if (!LoadShowingBytes(data)) {
        EepError = TEepFileError::NotInterpreted;
        return false;
    }
    EEPROMid = header;
    return true;
}

bool VConfigByteArray::LoadShowingBytes(std::string_view data) {
    // Parsed from a scratch image; the bytes become this image's only when
    // they parse into the settings exactly.
    const int length = static_cast<int>(data.size());
    VConfigByteArray scratch(services_);
    scratch.MemorySize = MemorySize;
    scratch.SetAllocSize(length);
    scratch.ConfigLength = length;
    for (int i = 0; i < length; ++i) {
        scratch.Showing[static_cast<size_t>(i)] = static_cast<std::uint8_t>(data[static_cast<size_t>(i)]);
        scratch.ShowingState[static_cast<size_t>(i)] = 2;
    }
    if (InterpretImage(scratch, length) != length) return false;

    SetAllocSize(length);
    std::copy(scratch.Showing.begin(), scratch.Showing.end(), Showing.begin());
    std::fill(ShowingState.begin(), ShowingState.end(), 2);
    ConfigLength = length;
    return true;
}

bool VConfigByteArray::SaveToEepFile(const std::filesystem::path& file) {
    EepError = TEepFileError::None;
    struct TWriteFull {
        bool& flag;
        TWriteFull(bool& f, bool on) : flag(f) { flag = on; }
        ~TWriteFull() { flag = false; }
    };
    bool laidOut = false;
    {
        TWriteFull full(WriteFull, services_.Options.WriteFullOption());
        laidOut = BuildLayout(true, false);
    }
    if (!laidOut) {
        BuildLayout(true, false);  // back to the ordinary layout
        EepError = TEepFileError::LayoutFailed;
        return false;
    }

    EEPROMid.SizeCode = VConfigByteArray_EEPROMid::setSize(MemorySize, services_.Messages);
    EEPROMid.DataLength = static_cast<std::uint32_t>(ConfigLength);
    EEPROMid.HeaderSize = VConfigByteArray_EEPROMid::kHeaderBytes;
    std::ostringstream out;
    EEPROMid.SaveToFile(out);
    for (int pos = 0; pos < ConfigLength; ++pos) out.put(static_cast<char>(GetShowingByte(pos)));

    BuildLayout(true, false);  // the ordinary layout, without the write-full option

    if (!out || !ReplaceFileAtomically(file, out.str())) {
        EepError = TEepFileError::CannotWrite;
        return false;
    }
    return true;
}

}  // namespace qv

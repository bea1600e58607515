// The image of one device's configuration memory. For every address it keeps
// the byte read from the device (the mirror) and the byte the settings want
// the device to hold (the showing byte), each with a state. It owns the root
// of the layout tree and runs its passes (laying the settings out before a
// write or save, parsing them back after a read or load), answers the
// protocol engines' per-address questions through the device controller,
// and reads and writes the memory dump file (*.eep). It is made with the
// application's services (settings/settings_services.h); the layout
// elements reach them through the image they are given.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "settings/layout.h"
#include "settings/settings_services.h"

namespace qv {

// How a byte from the device was obtained.
enum TMirrorReadKind : int {
    mrkRead = 0,       // read from the device
    mrkWritten = 1,    // just written, not confirmed: never confirms a read by itself
    mrkConfirmed = 2,  // written and confirmed by the device: valid at once
};

// The header of a dump file.
class VConfigByteArray_EEPROMid {
public:
    static constexpr int kHeaderBytes = 12;
    static constexpr int kShortHeaderBytes = 6;

    std::uint16_t HeaderSize = 0;
    std::uint8_t SizeCode = 255;
    std::uint8_t IdLow = 255;
    std::uint8_t IdMiddle = 255;
    std::uint8_t IdHigh = 255;
    std::uint8_t VersionMinor = 0;
    std::uint8_t VersionMajor = 0;
    std::array<std::uint8_t, 2> Reserved{0, 0};
    std::uint32_t DataLength = 0;

    // The size code of a memory size: 128 x 2^k gives k, 96 x 2^k gives
    // 16 + k, 0 gives 255; any other size is reported and gives 0.
    static std::uint8_t setSize(int memorySize, IMessageSink& messages);

    // The identification as one number, high byte first (0x08D302).
    std::uint32_t GetId() const;
    std::array<std::uint8_t, kHeaderBytes> HeaderBytes() const;

    // Reads the length word and the header; the stream is left at the first
    // data byte. A header length below 12 gives 6 header bytes and no data.
    bool LoadFromFile(std::istream& in);
    // Writes the length word (12) and the 12 header bytes.
    bool SaveToFile(std::ostream& out);
};

// Why the last dump-file operation failed.
enum class TEepFileError {
    None,
    CannotOpen,       // the file cannot be opened or read
    BadHeader,        // shorter than its header
    BadDataLength,    // no data length, more than the file holds, or beyond the memory
    Refused,          // the device controller refused the file's device
    NotInterpreted,   // the bytes do not parse into the settings
    LayoutFailed,     // the settings could not be laid out
    CannotWrite,      // the file could not be written
};

class VConfigByteArray {
public:
    // Takes the transfer and layout options at once, as ClearMirrorStates
    // and BuildLayout do.
    explicit VConfigByteArray(const TImageServices& services);
    ~VConfigByteArray();
    VConfigByteArray(const VConfigByteArray&) = delete;
    VConfigByteArray& operator=(const VConfigByteArray&) = delete;

    // Sizing of the four per-address arrays; new positions hold 255 with
    // both states 0.
    void SetAllocSize(int n);
    void Grow();
    int GetAllocSize() const { return AllocSize; }

    int GetMemorySize() const { return MemorySize; }
    void SetMemorySize(int n);
    int GetConfigLength() const { return ConfigLength; }
    bool SetConfigLength(int n);

    // Whether the running transfer confirms a byte only by two equal
    // readings (taken at ClearMirrorStates).
    bool GetReadCheck() const { return ReadCheck; }
    // A byte that came from the device (see TMirrorReadKind).
    void SetMirrorByte(int pos, std::uint8_t value, int kind);
    // 0 when unknown or outside; a byte read once is returned.
    std::uint8_t GetMirrorByte(int pos) const;
    void setShowingByte(int pos, std::uint8_t value);
    // Replaces a byte to write that may be valid already (a write's head,
    // sent as zeros first and as itself last).
    void ReplaceShowingByte(int pos, std::uint8_t value);
    // 255 when not valid or beyond the used length.
    std::uint8_t GetShowingByte(int pos) const;
    // The device byte for bsMirrorValid, else the byte to write.
    std::uint8_t GetByte(TByteStatus mask, int pos) const;
    int GetByteStatus(int pos) const;
    void ClearMirrorState(int pos);
    // A byte reported as read is unknown again, whatever the used length.
    void ForgetMirrorByte(int pos);
    // Every device byte becomes unknown. The controller calls it before every
    // read and write, so this is where a transfer takes its option: with the
    // read check (or at the basic user level) every byte read needs two equal
    // reads until the next call.
    void ClearMirrorStates();
    void ClearShowingStates();
    void FlagError(bool& flag) const { flag = true; }

    // Parses the bytes to write into the settings; the parsed length or -1.
    int Interpret();
    // Ends a read: the confirmed device bytes become the bytes to write and
    // are parsed.
    bool mirror2Showing();
    // How far a read must go, from the device bytes read so far.
    int GetExpectedLength();
    // Lays the settings out into the bytes to write; the layout options
    // ("Bad CRC") are taken when it starts.
    bool BuildLayout(bool force, bool clearHead);
    void UpdateMemoryLabels();
    void SetDeviceId(std::uint32_t id, int major, int minor);

    // A damaged file (its header cut, its data length other than the bytes
    // that follow, no data, more than the memory) is told by what is wrong
    // in it and refused before the controller is asked to plug its device.
    bool LoadFromEepFile(const std::filesystem::path& file);
    // The bytes to write become `data`, parsed into the settings; bytes the
    // layout does not take whole are refused and change nothing.
    bool LoadShowingBytes(std::string_view data);
    bool SaveToEepFile(const std::filesystem::path& file);
    TEepFileError GetEepError() const { return EepError; }

    VEepSettingGroup* GetRoot() const { return Root.get(); }
    // A new, empty root group (after a device module is unplugged).
    void NewRoot(const std::string& name = "settings");
    // The layout flags a device module starts from when it is plugged.
    void ResetForPlug(std::uint8_t variant);
    bool GetWriteFull() const { return WriteFull; }
    // Single-byte checksums start from 128 in this layout.
    bool GetSpoilCrc() const { return SpoilCrc; }
    const TImageServices& Services() const { return services_; }
    IMessageSink& Messages() const { return services_.Messages; }

    // Length of the configuration head at address 0; the used-length word
    // occupies its last two bytes, and a write sends the head last.
    int HeaderLength = 0;
    // Bytes 0 and 1 hold the address of the used-length word instead.
    bool LengthByPointer = false;
    // Decides when a digital output record is laid out.
    bool OutputTextsNeedName = true;
    std::uint8_t DeviceVariant = 0;
    VConfigByteArray_EEPROMid EEPROMid;

private:
    void EnsurePosition(int pos);
    void TakeTransferOptions();
    void TakeLayoutOptions();
    void ShowTextsError(const char* key, std::u32string_view builtIn) const;
    // What is wrong in a dump file, with its figures.
    void ShowFileFault(const char* key, std::u32string_view builtIn, std::initializer_list<TMsgArg> args = {}) const;
    // Parses `bytes` into the settings through this image's layout tree;
    // with expectedLength >= 0 (a dump file) a layout of another length is
    // refused, and a refusal leaves every setting as it was.
    int InterpretImage(VConfigByteArray& bytes, int expectedLength);
    int MeasureWrite(bool& ok);

    int AllocSize = 0;
    int MemorySize = 0;
    int ConfigLength = 0;
    std::vector<std::uint8_t> Mirror;
    std::vector<std::uint8_t> Showing;
    std::vector<std::uint8_t> MirrorState;
    std::vector<std::uint8_t> ShowingState;
    TImageServices services_;
    bool ReadCheck = false;
    bool SpoilCrc = false;
    bool WriteFull = false;
    TEepFileError EepError = TEepFileError::None;
    std::unique_ptr<VEepSettingGroup> Root;
};

}  // namespace qv

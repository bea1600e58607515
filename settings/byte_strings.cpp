/*
 * Holds the byte strings' value methods and their layout elements. Each kind's element measures
 * how many bytes its form takes in the image and stops with an error at a byte that lacks the read
 * mask. Parse then loads the measured bytes back through LoadBytes, and Write lays the value out
 * or, with measureOnly, only advances the position. Each kind's constructor creates its element;
 * the clearable text also puts a TDepTransfer on its bit. Every value change passes AcceptsBytes
 * in AssignBytes, and SetBytes then fires OnChange.
 */
#include "settings/byte_strings.h"

#include <algorithm>

#include "settings/config_image.h"

namespace qv {

// --- Dependant base ---------------------------------------------------------

VSettingVarByteArrayDependant::VSettingVarByteArrayDependant(VSettingVarByteArray* value)
    : TSettingDependant(value) {}

// The owner is the byte array given to the constructor, so the downcast matches what
// TSettingDependant was built with.
VSettingVarByteArray* VSettingVarByteArrayDependant::StringValue() const {
    return static_cast<VSettingVarByteArray*>(GetOwner());
}

// --- Layout element base ----------------------------------------------------

int VSettingVarByteArray2Eep::CountValid(VConfigByteArray& image, int position, int count, bool& error,
                                         TByteStatus mask) {
    // Returns the index of the first byte lacking the mask: with count 5 and position+2 missing, 2
    // comes back and the error is flagged.
    for (int i = 0; i < count; ++i) {
        if (!(image.GetByteStatus(position + i) & mask)) {
            image.FlagError(error);
            return i;
        }
    }
    return count;
}

// Bytes 'A','B',0 give 3, the terminator counted. A byte lacking the mask at n gives n, with the
// error flagged.
int VSettingVarByteArray2Eep::MeasureZeroTerminated(VConfigByteArray& image, int position, bool& error,
                                                    TByteStatus mask) {
    // Ends at the latest where the image ends: bytes past it have no mask.
    for (int n = 0;; ++n) {
        if (!(image.GetByteStatus(position + n) & mask)) {
            image.FlagError(error);
            return n;
        }
        if (image.GetByte(mask, position + n) == 0) return n + 1;
    }
}

// The position is advanced past the written bytes, so the caller continues laying out from there.
void VSettingVarByteArray2Eep::WriteBytes(VConfigByteArray& image, int& position, std::string_view bytes) {
    for (const char c : bytes) image.setShowingByte(position++, static_cast<std::uint8_t>(c));
}

std::string VSettingVarByteArray2Eep::ReadBytes(VConfigByteArray& image, int position, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(image.GetShowingByte(position + i)));
    return bytes;
}

// The base form has no terminator or prefix. measureOnly moves the position by the byte count
// without touching the image, so lengths can be computed first.
bool VSettingVarByteArray2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    const std::string& bytes = value_.GetBytes();
    if (measureOnly) {
        position += static_cast<int>(bytes.size());
    } else {
        WriteBytes(image, position, bytes);
    }
    return true;
}

// A negative length counts as 0 and all measured bytes become the value. The position moves by the
// full length even if AcceptsBytes refuses the bytes and the value stays unchanged.
TParseResult VSettingVarByteArray2Eep::Parse(VConfigByteArray& image, int& position, int length) {
    length = std::max(0, length);
    value_.LoadBytes(ReadBytes(image, position, length));
    position += length;
    return TParseResult::Parsed;
}

namespace {

// The text, then one 0 byte.
class VSVBA_ZeltString2Eep : public VSettingVarByteArray2Eep {
public:
    using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;

    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        WriteText(image, position, measureOnly, value_.GetBytes());
        return true;
    }

    // A missing first byte after an earlier fault returns 1 without calling FlagError again.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        // A first byte missing after an earlier fault counts as the bare
        // terminator, so one fault is reported once.
        if (error && !(image.GetByteStatus(position) & mask)) return 1;
        return MeasureZeroTerminated(image, position, error, mask);
    }

    // The length includes the terminator: length 4 loads 3 text bytes, and a length of 0 or 1
    // loads an empty text. The position still moves by the whole length.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override {
        length = std::max(0, length);
        value_.LoadBytes(ReadBytes(image, position, std::max(0, length - 1)));
        position += length;
        return TParseResult::Parsed;
    }

protected:
    // The added 1 is the 0 byte that follows the text.
    static void WriteText(VConfigByteArray& image, int& position, bool measureOnly, std::string_view text) {
        if (measureOnly) {
            position += static_cast<int>(text.size()) + 1;
            return;
        }
        WriteBytes(image, position, text);
        image.setShowingByte(position++, 0);
    }
};

// The text and its 0 byte while the bit is set, else only the 0 byte.
class VSVBA_ZeltStringClearable2Eep : public VSVBA_ZeltString2Eep {
public:
    VSVBA_ZeltStringClearable2Eep(VSettingVarByteArray& value, VSettingBit* bit)
        : VSVBA_ZeltString2Eep(value), bit_(bit) {}

    // With no bit or a 0 bit, an empty text is written: only the terminator, one byte. The value
    // keeps its bytes.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        const bool laidOut = bit_ && bit_->GetValue() != 0;
        WriteText(image, position, measureOnly, laidOut ? std::string_view(value_.GetBytes()) : std::string_view());
        return true;
    }

    // Unlike the plain zero-terminated text, an earlier fault gets no special case here.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        return MeasureZeroTerminated(image, position, error, mask);
    }

private:
    VSettingBit* bit_;
};

// One length byte, then the text.
class VSVBA_HaskString2Eep : public VSettingVarByteArray2Eep {
public:
    using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;

    // The cast keeps only the low 8 bits of the size; VSVBA_HaskString refuses texts longer than
    // 255 bytes in AcceptsBytes.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        const std::string& text = value_.GetBytes();
        if (measureOnly) {
            position += static_cast<int>(text.size()) + 1;
            return true;
        }
        image.setShowingByte(position++, static_cast<std::uint8_t>(text.size()));
        WriteBytes(image, position, text);
        return true;
    }

    // For a length byte L, only the last text byte at position+L is checked. With L=3 that is
    // position+3, and the result is 4. If that byte is missing, L is returned with the error
    // flagged. With L=0 the check falls on the length byte itself, so the result is 1.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        if (!(image.GetByteStatus(position) & mask)) {
            image.FlagError(error);
            return 0;
        }
        const int length = image.GetByte(mask, position);
        if (!(image.GetByteStatus(position + length) & mask)) {
            image.FlagError(error);
            return length;
        }
        return length + 1;
    }

    // The length byte is skipped: a measured length of 4 loads 3 text bytes.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override {
        length = std::max(0, length);
        value_.LoadBytes(ReadBytes(image, position + 1, std::max(0, length - 1)));
        position += length;
        return TParseResult::Parsed;
    }
};

// Length-prefixed strings up to a 0 length byte.
class VSVBA_HaskStringList2Eep : public VSettingVarByteArray2Eep {
public:
    using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;

    // Bytes 2,'a','b',0 measure as 4: the length byte (n=1), two valid text bytes (n=3), then the
    // 0 length byte (n=4). The base Parse keeps all of them as the value.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        int n = 0;
        for (;;) {
            if (!(image.GetByteStatus(position + n) & mask)) {
                image.FlagError(error);
                return n;
            }
            const int length = image.GetByte(mask, position + n);
            ++n;
            if (length == 0) return n;
            const int valid = CountValid(image, position + n, length, error, mask);
            n += valid;
            if (valid < length) return n;
        }
    }
};

// Up to and including the first 0 byte, all of it the value.
class VSVBA_TelNumPDU2Eep : public VSettingVarByteArray2Eep {
public:
    using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;

    // The terminating 0 byte is part of the value through the base Parse, as AcceptsBytes of this
    // kind requires.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        return MeasureZeroTerminated(image, position, error, mask);
    }
};

// Measured as a zero-terminated text, all of it the value.
class VSVBA_TelNumOpen2Eep : public VSettingVarByteArray2Eep {
public:
    using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;

    // Same rule as the zero-terminated text: a missing first byte after an earlier fault counts as
    // one byte and is not flagged again.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        if (error && !(image.GetByteStatus(position) & mask)) return 1;
        return MeasureZeroTerminated(image, position, error, mask);
    }
};

}  // namespace

// --- VSettingVarByteArray ---------------------------------------------------

VSettingVarByteArray::VSettingVarByteArray(VSetting* owner) : TSettingValue(owner) {}

VSettingVarByteArray::~VSettingVarByteArray() = default;

// Equal bytes return false and fire no OnChange.
bool VSettingVarByteArray::SetBytes(std::string_view bytes) {
    if (bytes == Value) return false;
    Value.assign(bytes);
    if (OnChange) OnChange(this, Value);
    return true;
}

// Refused bytes set the error flag and return false; the value stays as it was.
bool VSettingVarByteArray::AssignBytes(std::string_view bytes) {
    if (!AcceptsBytes(bytes)) {
        ErrorFlag = true;
        return false;
    }
    return SetBytes(bytes);
}

// Clean is cleared and MarkDirty runs even when the bytes were equal or refused.
void VSettingVarByteArray::LoadBytes(std::string_view bytes) {
    RememberForLoad();
    AssignBytes(bytes);
    Clean = false;
    MarkDirty();
}

void VSettingVarByteArray::getAsText(int /*data*/, std::string& text) const { text = Value; }

// --- String kinds -----------------------------------------------------------

VSVBA_ZeltString::VSVBA_ZeltString(VSetting* owner) : VSettingVarByteArray(owner) {
    Eep = std::make_unique<VSVBA_ZeltString2Eep>(*this);
}

VSVBA_ZeltStringClearable::VSVBA_ZeltStringClearable(VSetting* owner, VSettingBit* bit)
    : VSettingVarByteArray(owner), Bit(bit) {
    Eep = std::make_unique<VSVBA_ZeltStringClearable2Eep>(*this, bit);
    if (bit) bit->MakeDependant<TDepTransfer>(Eep.get());
}

TDepTransfer::TDepTransfer(VSettingBit* bit, VSettingVarByteArray2Eep* eep)
    : VSettingBitDependant(bit), bit_(bit), eep_(eep) {}

std::uint8_t TDepTransfer::GetViewValue() const { return bit_ ? bit_->GetValue() : 0; }

// Writes through this dependant are refused, so the bit never changes from here.
bool TDepTransfer::SetViewValue(std::uint8_t /*value*/) { return false; }

// The text's element is marked changed before the bit dependant's own refresh runs.
void TDepTransfer::Refresh() {
    if (eep_) eep_->SetChanged(true);
    VSettingBitDependant::Refresh();
}

VSVBA_HaskString::VSVBA_HaskString(VSetting* owner) : VSettingVarByteArray(owner) {
    Eep = std::make_unique<VSVBA_HaskString2Eep>(*this);
}

VSVBA_HaskStringList::VSVBA_HaskStringList(VSetting* owner) : VSettingVarByteArray(owner) {
    // One 0 byte is the empty list. Committed is set to match, so a new value does not count as
    // modified.
    Value.assign(1, '\0');
    Committed = Value;
    Eep = std::make_unique<VSVBA_HaskStringList2Eep>(*this);
}

VSVBA_TelNumPDU::VSVBA_TelNumPDU(VSetting* owner) : VSettingVarByteArray(owner) {
    Value.assign(1, '\0');
    Committed = Value;
    Eep = std::make_unique<VSVBA_TelNumPDU2Eep>(*this);
}

bool VSVBA_TelNumPDU::AcceptsBytes(std::string_view bytes) const {
    // For bytes 0x12,0x34,0 the first 0 byte is at 2 and 2+1 equals the size, so they are
    // accepted; bytes 0,1 give 1 against size 2 and are refused. With no 0 byte, npos+1 wraps to
    // 0, which matches no size because empty bytes are excluded first.
    return !bytes.empty() && bytes.find('\0') + 1 == bytes.size();
}

VSVBA_TelNumOpen::VSVBA_TelNumOpen(VSetting* owner) : VSettingVarByteArray(owner) {
    Value.assign(1, '\0');
    Committed = Value;
    Eep = std::make_unique<VSVBA_TelNumOpen2Eep>(*this);
}

}  // namespace qv

/*
 * Lays configuration settings out into a byte image and reads them back. Settings form a tree of
 * VEepSettingGroup children. Write walks the tree in order, advancing one shared position; with
 * measureOnly it computes positions and pointer addresses without touching bytes. Measure works
 * out how many bytes a setting spans from the bytes' status, and Parse reads values back after
 * Measure has given each child its length. Pointer groups store where their content starts in
 * address words, and the writing pass must reproduce the measured address. Checksum groups add a
 * trailing sum or a leading CRC over their children.
 */
#include "settings/layout.h"

#include <algorithm>
#include <utility>

#include "settings/config_image.h"

namespace qv {
namespace {

// Whether the byte's status carries any bit of mask.
bool HasMask(const VConfigByteArray& image, int pos, TByteStatus mask) {
    return (image.GetByteStatus(pos) & mask) != 0;
}

// Groups at pointers inside a group that is left out are not laid out: their
// pointers must say "absent", not where an earlier layout put them, or the
// device gets an address of other data and the configuration no longer reads
// back.
void ForgetAddressesBelow(const VEepSettingGroup& group) {
    for (VEepSetting* child : group.Children()) {
        // Both checks run for each child. A pointer group is also a group, so pointer groups
        // nested inside it are cleared too.
        if (auto* zelt = dynamic_cast<VESGZeltGroup*>(child)) zelt->SetAddress(kAddrUnset);
        if (auto* inner = dynamic_cast<VEepSettingGroup*>(child)) ForgetAddressesBelow(*inner);
    }
}

}  // namespace

std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length, std::uint16_t crc) {
    // A bitwise reflected CRC-16. Each byte is XORed into the low end, then eight right shifts
    // follow, each XORing 0xA001 when a 1 bit drops out. The crc argument carries the running
    // value, so bytes can be fed one at a time, as VESGNewCRC2 does starting from 0xFFFF.
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// --- VEepSetting ------------------------------------------------------------

VEepSetting::~VEepSetting() {
    // A setting destroyed while in a group removes itself from the group's list.
    if (parent) parent->Forget(this);
}

void VEepSetting::SetChanged(bool flag) {
    // changed is only ever set here, never cleared; a false flag keeps it as it is.
    changed = changed || flag;
    for (VEepSetting* e = this; e->parent;) {
        VEepSettingGroup* p = e->parent;
        // The walk up marks each ancestor dirty, and also changed when flag is set. It stops at
        // the first ancestor that is already dirty (and, for a true flag, already changed). With a
        // false flag and a dirty parent it stops at once.
        if (p->dirty && (!flag || p->changed)) break;
        p->dirty = true;
        p->changed = p->changed || flag;
        e = p;
    }
}

// --- VEepSettingGroup -------------------------------------------------------

VEepSettingGroup::VEepSettingGroup(IMessageSink& messages, std::string name)
    : messages_(messages), name(std::move(name)) {}

VEepSettingGroup::~VEepSettingGroup() {
    // Children are only unhooked here, never deleted, so their own destructors don't call Forget
    // on a destroyed group.
    for (VEepSetting* child : children) child->parent = nullptr;
}

void VEepSettingGroup::Forget(VEepSetting* child) {
    const auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) children.erase(it);
    // parent is cleared even when the child was not in the list.
    child->parent = nullptr;
}

VEepSettingGroup* VEepSettingGroup::addSubSetting(VEepSetting* child) {
    if (!child) return this;
    SetChanged(true);
    // Set explicitly because SetChanged marks only the ancestors dirty, not the group itself.
    dirty = true;
    // A child that is already in a group is moved here. Adding it twice to this same group also
    // comes here and leaves a single entry at the end.
    if (child->parent) {
        messages_.ShowDeveloperError(
            "VEepSettingGroup.addSubSetting: to je divny, pridavat ho do dvou, ne?");
        // It leaves its first group: laid out twice it would overlap itself.
        child->parent->Forget(child);
    }
    children.push_back(child);
    child->parent = this;
    return this;
}

void VEepSettingGroup::MarkChanged() {
    // Marks only this group; unlike SetChanged, nothing above it is marked.
    changed = true;
    dirty = true;
}

bool VEepSettingGroup::WriteChildren(VConfigByteArray& image, int& position, bool measureOnly) {
    // Stops at the first child whose Write fails.
    for (VEepSetting* child : children) {
        if (!child->Write(image, position, measureOnly)) return false;
    }
    return true;
}

bool VEepSettingGroup::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // A disabled group takes no bytes: the position stays where it is. Pointers below it are reset
    // to kAddrUnset, which writes out as absent.
    if (!enabled) {
        ForgetAddressesBelow(*this);
        return true;
    }
    // Cleared before the children write. A child pointer group whose pointer switches calls
    // SetChanged and so sets this flag again.
    changed = false;
    return WriteChildren(image, position, measureOnly);
}

int VEepSettingGroup::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    int total = 0;
    for (VEepSetting* child : children) {
        // Negative lengths count as 0, so one bad child cannot pull later children's positions
        // back.
        const int length = std::max(0, child->Measure(image, position + total, error, mask));
        total += length;
    }
    return total;
}

TParseResult VEepSettingGroup::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    bool error = false;
    for (VEepSetting* child : children) {
        bool measureError = false;
        // Each child is measured at the current position against bsShowingValid, then parsed with
        // that length. Each child's Parse advances the position.
        const int length = child->Measure(image, position, measureError, bsShowingValid);
        if (measureError || child->Parse(image, position, length) == TParseResult::Failed) {
            // Parsing stops at the first failure. The group's result is Failed only if FlagError
            // set the flag.
            image.FlagError(error);
            break;
        }
    }
    // The whole group is marked changed after every parse, even a failed one.
    SetChanged(true);
    return error ? TParseResult::Failed : TParseResult::Parsed;
}

// --- Fixed and reserved bytes -----------------------------------------------

bool VESFixedByte::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) image.setShowingByte(position, value_);
    ++position;
    return true;
}

int VESFixedByte::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (!HasMask(image, position, mask)) image.FlagError(error);
    return 1;
}

TParseResult VESFixedByte::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    // Fails when the stored byte differs from the fixed value; the position still advances by one.
    const bool differs = image.GetShowingByte(position) != value_;
    ++position;
    return differs ? TParseResult::Failed : TParseResult::Parsed;
}

bool VESFixedByteWA::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) {
        image.setShowingByte(position, value_);
        image.ClearMirrorState(position);  // so that every write sends it
    }
    ++position;
    return true;
}

// Unlike VESFixedByte, the byte is never checked.
TParseResult VESFixedByteWA::Parse(VConfigByteArray& /*image*/, int& position, int /*length*/) {
    ++position;
    return TParseResult::Parsed;
}

bool VESReserved::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) {
        for (int i = 0; i < count_; ++i) {
            // Only bytes whose status lacks bsToWrite are zeroed; any other byte keeps its
            // content.
            if (!(image.GetByteStatus(position + i) & bsToWrite)) image.setShowingByte(position + i, 0);
        }
    }
    position += count_;
    return true;
}

// Always its count, whatever the bytes' status.
int VESReserved::Measure(VConfigByteArray& /*image*/, int /*position*/, bool& /*error*/, TByteStatus /*mask*/) {
    return count_;
}

TParseResult VESReserved::Parse(VConfigByteArray& /*image*/, int& position, int /*length*/) {
    position += count_;
    return TParseResult::Parsed;
}

// --- Address pointers -------------------------------------------------------

bool VESAddr::setClientAddress(VConfigByteArray& image, int address, bool measureOnly) {
    // While measuring, any address is stored. In the writing pass it must equal the measured one,
    // and otherwise a developer error is shown and address_ stays. The result says whether the
    // pointer switched between set and unset.
    if (measureOnly || address == address_) return StoreAddress(address);
    image.Messages().ShowDeveloperError("VSettingAddr.setClientAddress: adresa se v druhem pruchodu lisi, " +
                                        std::to_string(address_) + "<-" + std::to_string(address));
    return IsSet(address_) != IsSet(address);
}

bool VESAddr::StoreAddress(int address) {
    // Changed means a switch between set and unset, not a new value: two addresses that are both
    // set give false.
    const bool changed = IsSet(address_) != IsSet(address);
    address_ = address;
    return changed;
}

bool VESAddrWordLH::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) {
        // A pointer whose group was never laid out says "absent", as erased
        // memory does; its internal marker would read back as an address.
        const int stored = address_ == kAddrUnset ? kAddrAbsent : address_ & 0xFFFF;
        // Low byte first: address 0x1234 is stored as 0x34, then 0x12.
        image.setShowingByte(position, static_cast<std::uint8_t>(stored & 0xFF));
        image.setShowingByte(position + 1, static_cast<std::uint8_t>(stored >> 8));
    }
    position += 2;
    changed = false;
    return true;
}

int VESAddrWordLH::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (HasMask(image, position, mask) && HasMask(image, position + 1, mask)) {
        // The same low-high order, read only when both bytes have the mask status. Otherwise
        // address_ keeps its value and the error is flagged.
        address_ = image.GetByte(mask, position) + 256 * image.GetByte(mask, position + 1);
    } else {
        image.FlagError(error);
    }
    return 2;
}

TParseResult VESAddrWordLH::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    // Parse reads the showing bytes without checking their status. SetChanged(false) only marks
    // ancestors dirty.
    address_ = image.GetShowingByte(position) + 256 * image.GetShowingByte(position + 1);
    position += 2;
    SetChanged(false);
    return TParseResult::Parsed;
}

// --- Used length ------------------------------------------------------------

bool VESUsedLength2::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) {
        // The configuration length as two bytes in the order LowFirst chooses: 0x0123 gives 0x23,
        // 0x01 or 0x01, 0x23.
        const int n = image.GetConfigLength();
        const auto high = static_cast<std::uint8_t>((n >> 8) & 0xFF);
        const auto low = static_cast<std::uint8_t>(n & 0xFF);
        image.setShowingByte(position, LowFirst() ? low : high);
        image.setShowingByte(position + 1, LowFirst() ? high : low);
    }
    position += 2;
    changed = false;
    return true;
}

int VESUsedLength2::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (!HasMask(image, position, mask) || !HasMask(image, position + 1, mask)) image.FlagError(error);
    return 2;
}

TParseResult VESUsedLength2::Parse(VConfigByteArray& /*image*/, int& position, int length) {
    // Nothing is read; the position skips the measured length.
    position += length;
    return TParseResult::Parsed;
}

// --- Checksum groups --------------------------------------------------------

bool VESGZeltCRC::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!IsEnabled()) return true;
    const int start = position;
    if (!VEepSettingGroup::Write(image, position, measureOnly)) return false;
    if (!measureOnly) {
        // An additive checksum. It starts at 1 (or 128 when GetSpoilCrc is set), adds every byte
        // the children wrote, and stores the low 8 bits right after them. Children bytes 16 and 32
        // give 49.
        unsigned sum = image.GetSpoilCrc() ? 128 : 1;
        for (int p = start; p < position; ++p) sum += image.GetShowingByte(p);
        image.setShowingByte(position, static_cast<std::uint8_t>(sum & 0xFF));
    }
    ++position;
    changed = false;
    return true;
}

int VESGZeltCRC::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    const int length = VEepSettingGroup::Measure(image, position, error, mask);
    // The length includes the checksum byte, which must have the mask status too.
    if (!HasMask(image, position + length, mask)) image.FlagError(error);
    return length + 1;
}

TParseResult VESGZeltCRC::Parse(VConfigByteArray& image, int& position, int length) {
    int p = position;
    // Only the children are read, from a copy of the position and without the checksum byte. The
    // position then skips the whole measured length, checksum included.
    if (VEepSettingGroup::Parse(image, p, length - 1) == TParseResult::Failed) return TParseResult::Failed;
    position += length;
    return TParseResult::Parsed;
}

bool VESGNewCRC2::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!IsEnabled()) return true;
    const int start = position;
    // The two CRC bytes come first: the position skips them, and the children write after them.
    position += 2;
    if (!VEepSettingGroup::Write(image, position, measureOnly)) return false;
    if (!measureOnly) {
        // The CRC covers only the children's bytes, starting from 0xFFFF. It goes back into the
        // two reserved bytes low byte first.
        std::uint16_t crc = 0xFFFF;
        for (int p = start + 2; p < position; ++p) {
            const std::uint8_t b = image.GetShowingByte(p);
            crc = Crc16Modbus(&b, 1, crc);
        }
        image.setShowingByte(start, static_cast<std::uint8_t>(crc & 0xFF));
        image.setShowingByte(start + 1, static_cast<std::uint8_t>(crc >> 8));
    }
    changed = false;
    return true;
}

int VESGNewCRC2::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (HasMask(image, position, mask) && HasMask(image, position + 1, mask)) {
        // Children are measured only when both CRC bytes have the mask status; otherwise only
        // those 2 bytes count.
        return 2 + VEepSettingGroup::Measure(image, position + 2, error, mask);
    }
    image.FlagError(error);
    return 2;
}

TParseResult VESGNewCRC2::Parse(VConfigByteArray& image, int& position, int length) {
    int p = position + 2;
    // Unlike VESGZeltCRC, a failed children parse still moves the position past the whole length.
    const TParseResult result = VEepSettingGroup::Parse(image, p, length - 2);
    position += length;
    return result;
}

// --- Pointer-addressed groups -----------------------------------------------

VESGZeltGroup::VESGZeltGroup(IMessageSink& messages, std::string name)
    : VEepSettingGroup(messages, std::move(name)), pointer_(std::make_unique<VESAddrWordLH>()) {}

bool VESGZeltGroup::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // The pointer takes the current position, where the content is then written inline. A switch
    // between set and unset marks the group changed.
    if (pointer_->setClientAddress(image, position, measureOnly)) SetChanged(true);
    return VEepSettingGroup::Write(image, position, measureOnly);
}

int VESGZeltGroup::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    const int a = pointer_->GetAddress();
    // No content bytes are counted when the pointer is absent or unset.
    if (a == kAddrAbsent || a == kAddrUnset) return 0;
    // Counts the gap up to the pointed start plus the content. A pointer at 120, measured from
    // position 100 with 10 content bytes, gives 30. A start behind the position gives 0 once an
    // error is already flagged.
    const int d = a - position;
    if (error && d < 0) return 0;
    return d + VEepSettingGroup::Measure(image, a, error, mask);
}

TParseResult VESGZeltGroup::Parse(VConfigByteArray& image, int& position, int length) {
    const int a = pointer_->GetAddress();
    if (a == kAddrAbsent || a == kAddrUnset) return TParseResult::Parsed;
    int p = a;
    // Content is parsed at the pointed address with whatever length is left up to position +
    // length. The position only moves forward, to the content's end when that lies beyond it.
    const TParseResult result = VEepSettingGroup::Parse(image, p, position + length - a);
    if (p > position) position = p;
    return result;
}

void VESGZeltGroup::SetAddress(int address) {
    // An address set from outside, as ForgetAddressesBelow does, marks the group changed only on a
    // switch between set and unset.
    if (pointer_->StoreAddress(address)) SetChanged(true);
}

VESG8Group::VESG8Group(IMessageSink& messages, std::string name, int itemCount, int padCount)
    : VEepSettingGroup(messages, std::move(name)),
      itemCount_(itemCount),
      padCount_(padCount),
      start_(std::make_unique<VESAddrWordLH>()),
      end_(std::make_unique<VESAddrWordLH>()) {}

bool VESG8Group::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!IsEnabled()) return true;
    // start_ takes the position of the first content byte, and end_ the position just after the
    // children. Only start_'s switch marks the group changed.
    if (start_->setClientAddress(image, position, measureOnly)) SetChanged(true);
    if (!VEepSettingGroup::Write(image, position, measureOnly)) return false;
    end_->setClientAddress(image, position, measureOnly);
    if (!measureOnly) {
        // padCount_ zero bytes follow the content, outside the range that end_ points to.
        for (int i = 0; i < padCount_; ++i) image.setShowingByte(position + i, 0);
    }
    position += padCount_;
    return true;
}

int VESG8Group::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    // Content plus padding; the stored pointers are not used here.
    return VEepSettingGroup::Measure(image, position, error, mask) + padCount_;
}

TParseResult VESG8Group::Parse(VConfigByteArray& image, int& position, int length) {
    // The incoming position is ignored and parsing starts at start_'s address. The returned
    // position is that start plus the parsed content plus the padding.
    position = start_->GetAddress();
    const TParseResult result = VEepSettingGroup::Parse(image, position, length);
    position += padCount_;
    return result;
}

}  // namespace qv

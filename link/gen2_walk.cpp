#include "link/gen2_walk.h"

#include <algorithm>

#include "link/qv_universal.h"

namespace qv {

namespace {

// Bits of the action mask (the image's byte status).
constexpr int kWalkToWrite = 1;
constexpr int kWalkToRead = 2;  // with kWalkToWrite: asks for a visit
constexpr int kWalkWritable = 4;  // a valid byte to write inside the memory
constexpr int kWalkMirrorValid = 32;
constexpr int kWalkReadOnce = 64;

constexpr std::int32_t kAddressSpace = 0x10000;

// The most a running transfer shows done, in percent.
constexpr std::int32_t kShownBeforeEnd = 99;

}  // namespace

void TGen2Walk::Start(bool writing) {
    writing_ = writing;
    image_.SetPosition(0);
}

std::int32_t TGen2Walk::Total() const { return writing_ ? image_.GetLengthWriting() : image_.GetLengthReading(); }

std::int32_t TGen2Walk::Position() const { return image_.StoredPosition(); }

TGen2Walked TGen2Walk::Next() const {
    TGen2Walked next;
    next.start = image_.GetPosition();
    const std::int32_t total = Total();
    next.length = std::clamp(total - next.start, 0, kGen2BlockSize);
    auto ended = [&](const char* reason) {
        next.kind = TGen2Walked::TKind::Ended;
        next.fail = reason;
        return next;
    };
    if (writing_ && next.length > 0 && next.length < kGen2BlockSize) {
        // The device writes whole blocks: the last one reaches back over
        // bytes that have a valid value to write.
        while (next.length < kGen2BlockSize && next.start > 0 && (image_.GetActionMask(next.start - 1) & kWalkWritable)) {
            --next.start;
            ++next.length;
        }
        if (next.length < kGen2BlockSize) return ended(kGen2NotWholeKey);
    }
    if (next.length < 1) return next;
    const std::int32_t walked = next.start;
    if (!writing_ && next.length < kGen2BlockSize && total >= kGen2BlockSize) {
        // A block request reads 8 bytes: the last block of a read is asked
        // so that it ends where the read does (the bytes before it read
        // again), never past its length nor the memory's end, which a read
        // never reaches beyond.
        next.start = total - kGen2BlockSize;
        next.length = kGen2BlockSize;
    }
    // The device takes 16-bit addresses: a block beyond them would wrap
    // round to address 0 and be credited to the wrong bytes.
    if (next.start + next.length > kAddressSpace) return ended(kGen2PastAddressesKey);
    bool writable = true;
    bool mustWrite = false;
    for (std::int32_t i = 0; i < next.length; ++i) {
        const int mask = image_.GetActionMask(next.start + i);
        if (mask & kWalkToWrite) mustWrite = true;
        if (writable && !(mask & kWalkWritable)) {
            // A byte read validly from the device without a value to write
            // would be overwritten. (The bytes a read's last block reaches
            // back over to end where the read does are only read again.)
            if (next.start + i >= walked && (mask & (kWalkReadOnce | kWalkMirrorValid)) == kWalkMirrorValid)
                return ended(kGen2NotWholeKey);
            writable = false;
        }
    }
    // A read writes a block only when its first byte must be written, and
    // then only a whole block of valid bytes.
    next.write = writing_ ? writable && mustWrite
                          : writable && next.length == kGen2BlockSize && (image_.GetActionMask(next.start) & kWalkToWrite);
    if (next.write)
        for (std::int32_t i = 0; i < next.length; ++i) next.bytes.push_back(image_.GetShowingByte(next.start + i));
    next.kind = TGen2Walked::TKind::Block;
    return next;
}

void TGen2Walk::Past(std::int32_t start, std::int32_t length) { image_.SetPosition(start + length); }

void TGen2Walk::Back(std::int32_t from) { image_.SetPosition(std::min(image_.StoredPosition(), from)); }

void TGen2Walk::Acknowledged(std::int32_t end) {
    if (end > image_.StoredPosition()) image_.SetPosition(end);
}

void TGen2Walk::Hand(const TGen2Credit& credit) {
    for (std::size_t i = 0; i < credit.bytes.size(); ++i)
        image_.SetMirrorByte(credit.start + static_cast<std::int32_t>(i), credit.bytes[i], credit.command);
}

void TGen2Walk::Report(const TGen2Confirmed& done) {
    const auto n = static_cast<std::int32_t>(done.bytes.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t a = done.start + i;
        image_.SetMirrorByte(a, done.bytes[static_cast<std::size_t>(i)], done.command);
        // Two readings agreed: the controller's read check counts both.
        if (done.command == kGen2ReportRead) image_.SetMirrorByte(a, done.bytes[static_cast<std::size_t>(i)], done.command);
    }
    // What the controller asks of the block now (a head written last, a
    // byte shown anew) the walk visits again.
    for (std::int32_t i = 0; i < n; ++i) {
        if (image_.GetActionMask(done.start + i) & (kWalkToWrite | kWalkToRead)) {
            image_.LowerPosition(done.start);
            break;
        }
    }
}

void TGen2Walk::Forget(std::int32_t start, std::int32_t length) {
    for (std::int32_t a = start; a < start + length; ++a) image_.ForgetMirrorByte(a);
}

void TGen2Walk::ShowProgress(std::int32_t done) {
    const std::int32_t total = Total();
    image_.SetProgress(total > 0 ? std::min(std::clamp(done, 0, total) * 100 / total, kShownBeforeEnd) : 50);
}

void TGen2Walk::ShowConfirmed() { ShowProgress(Confirmed()); }

void TGen2Walk::ShowFinished() { image_.SetProgress(100); }

std::int32_t TGen2Walk::Confirmed() const {
    // Blocks are confirmed in any order: they are counted, not measured by
    // the furthest. Only those the walk has reached: where it walks again
    // (a head written last) it shows how far that walk is.
    const std::int32_t reached = std::min(image_.StoredPosition(), Total());
    std::int32_t confirmed = 0;
    for (std::int32_t a = 0; a < reached; ++a)
        if (!(image_.GetActionMask(a) & (kWalkToWrite | kWalkToRead))) ++confirmed;
    return confirmed;
}

}  // namespace qv

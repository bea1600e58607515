// A generation-2 transfer's walk over the controller's image, through its
// component (TQVMemoryComponent): the block it visits next and what is to be
// written there, the bytes handed to the image as they count (or taken back
// where a proof did not hold), and the progress shown. The device takes
// whole blocks of 8 bytes at 16-bit addresses: a write's last block reaches
// back over bytes that have a value to write, a read's last block is asked
// so that it ends where the read does, and a block that would overwrite a
// byte read from the device without a value to write ends the transfer.
#pragma once

#include <cstdint>
#include <vector>

#include "link/gen2_confirm.h"

namespace qv {

class TQVMemoryComponent;

class TGen2Walk {
public:
    explicit TGen2Walk(TQVMemoryComponent& image) : image_(image) {}

    // A transfer starts at the image's first address.
    void Start(bool writing);
    // The transfer's length as the controller asks it now.
    std::int32_t Total() const;
    // The next block from the position on (its start and length even where
    // none is left); Ended: the transfer cannot go on (it fails).
    TGen2Walked Next() const;
    // The walk goes on past the block at [start, start + length).
    void Past(std::int32_t start, std::int32_t length);
    // The walk goes back to `from` where it is past it.
    void Back(std::int32_t from);
    // A write's block acknowledged at [start, end): the write goes on past
    // it.
    void Acknowledged(std::int32_t end);
    std::int32_t Position() const;

    // Bytes counted: a read's as they come, a write's once proven, a
    // block's once confirmed (visited again where the controller asks more
    // of it now).
    void Hand(const TGen2Credit& credit);
    void Report(const TGen2Confirmed& confirmed);
    // Bytes taken back: the device's bytes there are not known.
    void Forget(std::int32_t start, std::int32_t length);

    // The share of the transfer shown done: `done` bytes of its length, or
    // the bytes up to the walk's position that the image holds for sure
    // (each to its own rule: a byte read twice with the read check, one
    // written and read back); the whole only once the transfer has
    // finished, since bytes a proof has yet to cover may still not count.
    void ShowProgress(std::int32_t done);
    void ShowConfirmed();
    void ShowFinished();

private:
    // The bytes before the walk's position that the image asks nothing
    // more of.
    std::int32_t Confirmed() const;

    TQVMemoryComponent& image_;
    bool writing_ = false;
};

}  // namespace qv

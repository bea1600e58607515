/*
 * Routes bytes received from and sent over a communication link through a tree of distributor
 * nodes rooted at a VOrvTopDistributor. The root keeps a receive and a send TopDataRecord for each
 * channel, at buffer index channel index * 2 + direction, and each record's TComBuffer collects
 * the bytes. Every node keeps a matching entry per direction and channel, holding the length it
 * wants cut and whether its cut failed. Dispatch runs decode handlers, picks the node wanting the
 * fewest bytes with LowestSearch, shows new bytes through TransferPass and hands the cut piece up
 * the taker's chain in PollChain. Handlers may detach nodes or delete channels while they run, so
 * every pass checks a Watch or its stack mark before it goes on.
 */
#include "link/distributor.h"

#include <algorithm>
#include <climits>

#include "core/diagnostics.h"
#include "core/error.h"
#include "link/comm_component.h"
#include "platform/clock.h"

namespace qv {

namespace {

// Messages for the exceptions RequireTop throws when a node outside a rooted tree tries to send or
// to reach a buffer.
constexpr const char* kNoRootSend =
    "SendComData: VOrvDistributor chain does not begin with VOrvTopDistributor";
constexpr const char* kNoRootBuffer =
    "GetComBuffer: VOrvDistributor chain does not begin with VOrvTopDistributor";

// Shared by CheckDirection and the root's index checks; it never returns.
[[noreturn]] void ThrowRangeError() { throw EQvError("Range check error"); }

// Only directions 0 and 1 exist; the value is returned so callers can index with it directly.
int CheckDirection(int direction) {
    if (direction < 0 || direction > 1) ThrowRangeError();
    return direction;
}

// Compacting the storage only once the consumed front is at least this large
// and at least half of it keeps every removal amortised linear.
constexpr std::size_t kCompactFront = 256;

}  // namespace

// ---------------------------------------------------------------- TComBuffer

void TComBuffer::Append(std::string_view bytes, bool masked) {
    // A fully consumed buffer is reset first, so a new burst starts at offset zero instead of
    // growing the storage.
    if (head_ == data_.size()) Clear();
    // Flags are kept only once a masked byte has arrived, and from then on they stay as long as
    // the data, with earlier bytes padded as unmasked. Example: 5 plain bytes, then 3 masked, give
    // 5 zero flags followed by 3 one flags.
    if (masked || !masked_.empty()) {
        masked_.resize(data_.size(), '\0');
        masked_.append(bytes.size(), masked ? '\1' : '\0');
    }
    data_.append(bytes);
}

// The count is clamped to what is unconsumed, so an oversized count just empties the buffer.
void TComBuffer::Consume(std::size_t count) {
    head_ += std::min(count, size());
    if (head_ == data_.size()) {
        Clear();
    } else if (head_ >= kCompactFront && head_ * 2 >= data_.size()) {
        // Example: 300 bytes consumed out of 500 stored meets both limits and shifts the 200
        // remaining bytes down, while 300 out of 700 waits; the flags are shifted with the data to
        // stay aligned.
        data_.erase(0, head_);
        if (!masked_.empty()) masked_.erase(0, head_);
        head_ = 0;
    }
}

// Drops the data, the mask flags and the consumed front together, keeping all three aligned.
void TComBuffer::Clear() {
    data_.clear();
    masked_.clear();
    head_ = 0;
}

// Copies count bytes starting at offset from of the view and replaces every byte flagged masked
// with kMaskChar; the flag index adds head_ because masked_ is aligned with the whole storage, not
// with the view.
std::string TComBuffer::Shown(std::size_t from, std::size_t count) const {
    std::string shown(View().substr(from, count));
    if (!masked_.empty()) {
        const std::size_t at = head_ + from;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (masked_[at + i]) shown[i] = kMaskChar;
    }
    return shown;
}

// ---------------------------------------------------- VOrvGeneralDistributor

VOrvGeneralDistributor::VOrvGeneralDistributor(std::string name) : Name(std::move(name)) {}

// Warns when extra channels remain, then detaches the children (each keeps its own subtree) and
// leaves the parent, so no node of the tree keeps a pointer to this one.
VOrvGeneralDistributor::~VOrvGeneralDistributor() {
    // The owner is being torn down: no handler runs from here and nothing
    // escapes; detaching the nodes cannot fail.
    try {
        if (dir_[kDirRecv].Channels.size() > 1 || dir_[kDirSend].Channels.size() > 1)
            DebugAlert("VOrvGeneralDistributor[=" + Name +
                       "].Destroy: Please call DeleteChannel after communication termination");
    } catch (...) {
    }
    DetachChildren();
    if (parent_) LeaveParent();
    if (top_ && top_ != this) top_->NodeLeft();
    top_ = nullptr;
}

// Gives handler setup access to one direction's record; the direction is range-checked.
VOrvDistributor_Handlers& VOrvGeneralDistributor::Handlers(int Direction) {
    return dir_[CheckDirection(Direction)];
}

// Throws message when the node is not in a rooted tree.
VOrvTopDistributor& VOrvGeneralDistributor::RequireTop(const char* message) const {
    if (!top_) throw EQvError(message);
    return *top_;
}

void VOrvGeneralDistributor::RangeError() { ThrowRangeError(); }

int VOrvGeneralDistributor::ChannelIndexOf(TDistributorChannel Channel, const char* message) {
    if (!Channel) {
        // The main channel is always index 0; a node without a root still
        // has its entry.
        if (top_) top_->records_[0]->Released = top_->records_[1]->Released = false;
        return 0;
    }
    // Any other channel is looked up or added by the root, which also clears its released flags;
    // without a root this throws message.
    return RequireTop(message).FindOrAddChannel(Channel);
}

// Resolves the buffer once through the root and caches the pointer in the node's entry;
// ResizeEntriesOfSubtree and LeaveParent reset entries, so a cached pointer does not outlive the
// tree it came from.
const TComBuffer* VOrvGeneralDistributor::GetComBufferByIndex(int BufferIndex) {
    auto& entry = Entry(BufferIndex);
    if (!entry.Buffer) entry.Buffer = RequireTop(kNoRootBuffer).GetComBufferByIndex(BufferIndex);
    return entry.Buffer;
}

std::int32_t VOrvGeneralDistributor::GetWantedLengthByIndex(int BufferIndex) {
    return Entry(BufferIndex).WantedLength;
}

// Also notifies the root, because Dispatch relies on that notice when deciding whether a record is
// still clean.
void VOrvGeneralDistributor::SetWantedLengthByIndex(int BufferIndex, std::int32_t Length) {
    Entry(BufferIndex).WantedLength = Length;
    if (top_) top_->WantedWritten();
}

bool VOrvGeneralDistributor::GetCutFailedByIndex(int BufferIndex) {
    return Entry(BufferIndex).CutFailed;
}

void VOrvGeneralDistributor::SetCutFailedByIndex(int BufferIndex, bool Failed) {
    Entry(BufferIndex).CutFailed = Failed;
    if (top_) top_->WantedWritten();
}

// Channel and direction form the buffer index channelIndex * 2 + Direction; for example, channel
// index 2 with direction 1 gives index 5.
const TComBuffer* VOrvGeneralDistributor::GetComBuffer(TDistributorChannel Channel, int Direction) {
    CheckDirection(Direction);
    return GetComBufferByIndex(ChannelIndexOf(Channel, kNoRootBuffer) * 2 + Direction);
}

std::int32_t VOrvGeneralDistributor::GetWantedLength(TDistributorChannel Channel, int Direction) {
    CheckDirection(Direction);
    return GetWantedLengthByIndex(ChannelIndexOf(Channel, kNoRootBuffer) * 2 + Direction);
}

void VOrvGeneralDistributor::SetWantedLength(TDistributorChannel Channel, int Direction,
                                             std::int32_t Length) {
    CheckDirection(Direction);
    SetWantedLengthByIndex(ChannelIndexOf(Channel, kNoRootBuffer) * 2 + Direction, Length);
}

bool VOrvGeneralDistributor::GetCutFailed(TDistributorChannel Channel, int Direction) {
    CheckDirection(Direction);
    return GetCutFailedByIndex(ChannelIndexOf(Channel, kNoRootBuffer) * 2 + Direction);
}

void VOrvGeneralDistributor::SetCutFailed(TDistributorChannel Channel, int Direction, bool Failed) {
    CheckDirection(Direction);
    SetCutFailedByIndex(ChannelIndexOf(Channel, kNoRootBuffer) * 2 + Direction, Failed);
}

// Sends with the time last stored at this node; passing a copy keeps the root from changing
// nodeTime_ through the reference.
void VOrvGeneralDistributor::SendComDataNodeTime(std::string_view Data) {
    std::uint32_t time = nodeTime_;
    SendComData(time, Data);
}

void VOrvGeneralDistributor::SendComData(std::uint32_t& TheTime, std::string_view Data) {
    RequireTop(kNoRootSend).SendComData(TheTime, Data);
}

// Like SendComDataNodeTime, but the echoed copy is flagged masked, so Shown hides those bytes from
// the char polls and transfers.
void VOrvGeneralDistributor::SendComDataMasked(std::string_view Data) {
    std::uint32_t time = nodeTime_;
    RequireTop(kNoRootSend).Send(time, Data, true);
}

void VOrvGeneralDistributor::SetReceiveMasked(TDistributorChannel Channel, bool Masked) {
    // Outside a tree nothing is received; joining one starts unmasked.
    if (!top_) return;
    // Registers or removes this node as a mask holder of the channel's receive record; while any
    // holder remains, received bytes are stored masked.
    top_->SetMaskHolder(ChannelIndexOf(Channel, kNoRootBuffer) * 2 + kDirRecv, this, Masked);
}

void VOrvGeneralDistributor::SendComDataToChannel(TDistributorChannel Channel, std::uint32_t& TheTime,
                                                  std::string_view Data) {
    RequireTop(kNoRootSend).SendComDataToChannel(Channel, TheTime, Data);
}

// Makes Child the only active child in both directions and marks every other child inactive; a
// null Child, or one that is not a child here, deactivates them all. On any change the root is
// notified and drops every buffer along with its shown counts.
void VOrvGeneralDistributor::SetActiveChild(VOrvGeneralDistributor* Child) {
    bool changed = false;
    for (auto* child : children_) {
        const bool active = child == Child;
        for (auto& record : child->dir_) {
            if (record.Active != active) {
                record.Active = active;
                changed = true;
            }
        }
    }
    if (changed && top_) {
        top_->WantedWritten();
        top_->DropAllBuffers();
    }
}

bool VOrvGeneralDistributor::GetActive(int Direction) { return dir_[CheckDirection(Direction)].Active; }

void VOrvGeneralDistributor::SetActive(int Direction, bool Value) {
    dir_[CheckDirection(Direction)].Active = Value;
    if (top_) top_->WantedWritten();
}

// Moves the whole subtree to a new root or to none. On a change, the old root forgets the node as
// a mask holder and counts it gone, and the new root counts it joined. The recursion reaches every
// descendant even when top_ already matched.
void VOrvGeneralDistributor::SetTopOfSubtree(VOrvTopDistributor* top) {
    if (top_ != top) {
        if (top_) {
            top_->ForgetMaskHolder(this);
            top_->NodeLeft();
        }
        if (top) top->NodeJoined();
    }
    top_ = top;
    for (auto* child : children_) child->SetTopOfSubtree(top);
}

// Gives every node of the subtree count entries per direction. Shrinking also resets the entries
// that are kept, dropping cached buffer pointers and wanted values.
void VOrvGeneralDistributor::ResizeEntriesOfSubtree(std::size_t count) {
    for (auto& record : dir_) {
        if (count < record.Channels.size()) {
            // Back to fewer channels: forget the cached buffers of the old tree.
            record.Channels.resize(count);
            for (auto& entry : record.Channels) entry = VOrvDistributor_ChannelRecord{};
        } else {
            record.Channels.resize(count);
        }
    }
    for (auto* child : children_) child->ResizeEntriesOfSubtree(count);
}

// Detaches the node together with its subtree: the subtree shrinks to the main channel with a
// fresh entry and loses its root, while its children stay under this node.
void VOrvGeneralDistributor::LeaveParent() {
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) {
        // The last child takes the leaving node's place.
        *it = siblings.back();
        siblings.pop_back();
    }
    parent_ = nullptr;
    ResizeEntriesOfSubtree(1);
    for (auto& record : dir_) record.Channels[0] = VOrvDistributor_ChannelRecord{};
    SetTopOfSubtree(nullptr);
}

// LeaveParent removes the back child each time, so the loop ends once all children are gone.
void VOrvGeneralDistributor::DetachChildren() {
    while (!children_.empty()) children_.back()->LeaveParent();
}

// ----------------------------------------------------------- VOrvDistributor

VOrvDistributor::VOrvDistributor(std::string name) : VOrvGeneralDistributor(std::move(name)) {}

VOrvDistributor::~VOrvDistributor() = default;

// Re-parents this node. It leaves its old parent first, so a null Parent, or one inside its own
// subtree, leaves it detached. Entries grow to the new parent's channel count before the root is
// set, keeping the subtree's tables as long as the root's.
void VOrvDistributor::SetDistributor(VOrvGeneralDistributor* Parent) {
    if (Parent == parent_) return;
    if (parent_) LeaveParent();
    if (!Parent) return;
    for (auto* node = Parent; node; node = node->parent_)
        if (node == this) return;  // would make a cycle
    Parent->children_.push_back(this);
    parent_ = Parent;
    const std::size_t count = Parent->dir_[kDirRecv].Channels.size();
    if (count > 1) ResizeEntriesOfSubtree(count);
    SetTopOfSubtree(Parent->top_);
}

// -------------------------------------------------------- VOrvTopDistributor

VOrvTopDistributor::VOrvTopDistributor(std::string name) : VOrvGeneralDistributor(std::move(name)) {
    // The root is its own top; records 0 and 1 are the main channel's receive and send records and
    // exist for the root's whole life.
    top_ = this;
    for (int i = 0; i < 2; ++i) records_.push_back(std::make_unique<TopDataRecord>());
    stack_.reserve(8);
}

VOrvTopDistributor::~VOrvTopDistributor() {
    // As for every node: no handler runs from here and nothing escapes.
    destroying_ = true;
    try {
        // When a link is bound, unbinding also runs DeleteChannel(nullptr), which releases the
        // main channel that the alerts below check.
        SetComHandler(nullptr);
        if (ChannelCount() > 1)
            DebugAlert("VOrvTopDistributor(" + Name +
                       ").Destroy: Please call DeleteChannel after communication termination");
        if (records_[0]->Released != records_[1]->Released)
            DebugAlert("VOrvTopDistributor(" + Name + ").Destroy: zmatky s freed");
        else if (!records_[0]->Released)
            DebugAlert("VOrvTopDistributor(" + Name +
                       ").Destroy: Please call DeleteChannel(nil) after communication termination");
    } catch (...) {
    }
    // Detached here, while the channel table and the pins still exist.
    DetachChildren();
    top_ = nullptr;
}

// Bounds-checked access; there are two records per channel.
VOrvTopDistributor::TopDataRecord& VOrvTopDistributor::Record(int BufferIndex) {
    if (BufferIndex < 0 || static_cast<std::size_t>(BufferIndex) >= records_.size()) RangeError();
    return *records_[static_cast<std::size_t>(BufferIndex)];
}

// A channel's identity is kept on its even record.
TDistributorChannel VOrvTopDistributor::ChannelAt(int ChannelIndex) const {
    if (ChannelIndex < 0 || ChannelIndex >= ChannelCount()) RangeError();
    return records_[static_cast<std::size_t>(ChannelIndex) * 2]->Channel;
}

bool VOrvTopDistributor::IsReleased(int BufferIndex) const {
    if (BufferIndex < 0 || static_cast<std::size_t>(BufferIndex) >= records_.size()) RangeError();
    return records_[static_cast<std::size_t>(BufferIndex)]->Released;
}

const TComBuffer* VOrvTopDistributor::GetComBufferByIndex(int BufferIndex) {
    return &Record(BufferIndex).Buffer;
}

// Adds or removes node once: duplicates are not stored, and removing an absent node does nothing.
void VOrvTopDistributor::SetMaskHolder(int BufferIndex, const VOrvGeneralDistributor* node, bool holds) {
    auto& holders = Record(BufferIndex).MaskHolders;
    const auto it = std::find(holders.begin(), holders.end(), node);
    if (holds && it == holders.end()) holders.push_back(node);
    if (!holds && it != holders.end()) holders.erase(it);
}

// Called when a node leaves this root, so that no record keeps it as a mask holder.
void VOrvTopDistributor::ForgetMaskHolder(const VOrvGeneralDistributor* node) {
    for (auto& record : records_) std::erase(record->MaskHolders, node);
}

// Pre-order walk with no guard against changes; it is used only for table edits, during which no
// handler runs.
template <typename Fn>
void VOrvTopDistributor::ForEachNode(VOrvGeneralDistributor* node, Fn&& fn) {
    fn(node);
    for (auto* child : node->children_) ForEachNode(child, fn);
}

// Scans the even records, including the main one at 0. A found channel is marked unreleased. A new
// channel gets a receive and a send record at the end, and every node gets one more entry per
// direction. Example: with 3 channels (6 records), a new channel takes records 6 and 7 and index
// 3.
int VOrvTopDistributor::FindOrAddChannel(TDistributorChannel Channel) {
    for (std::size_t i = 0; i < records_.size(); i += 2) {
        if (records_[i]->Channel == Channel) {
            records_[i]->Released = records_[i + 1]->Released = false;
            return static_cast<int>(i / 2);
        }
    }
    for (int i = 0; i < 2; ++i) {
        records_.push_back(std::make_unique<TopDataRecord>());
        records_.back()->Channel = Channel;
    }
    ForEachNode(this, [](VOrvGeneralDistributor* node) {
        for (auto& record : node->dir_) record.Channels.emplace_back();
    });
    return ChannelCount() - 1;
}

// The null channel is emptied and released but keeps its records; running main-channel dispatches
// are marked Deleted.
bool VOrvTopDistributor::DeleteChannel(TDistributorChannel Channel) {
    if (!Channel) {
        ConsumeBuffer(0, -1);
        ConsumeBuffer(1, -1);
        records_[0]->Released = records_[1]->Released = true;
        for (auto& entry : stack_)
            if (entry.BufferIndex < 2 && entry.Mark == StackMark::Running) entry.Mark = StackMark::Deleted;
        return true;
    }
    // Other channels are searched from index 1 and removed by moving the last channel into the gap
    // in the stack, in every node's entries and in the records. Example: with channels 0 to 3,
    // deleting 1 moves channel 3 to index 1, and a running dispatch on buffer 7 goes on with
    // buffer 3.
    int index = -1;
    for (std::size_t i = 2; i < records_.size(); i += 2) {
        if (records_[i]->Channel == Channel) {
            index = static_cast<int>(i / 2);
            break;
        }
    }
    // An unknown channel returns false and changes nothing.
    if (index < 0) return false;
    const int last = ChannelCount() - 1;
    for (auto& entry : stack_) {
        if (entry.Mark != StackMark::Running) continue;
        if (entry.BufferIndex / 2 == index)
            entry.Mark = StackMark::Deleted;
        else if (entry.BufferIndex / 2 == last)
            entry.BufferIndex = index * 2 + (entry.BufferIndex & 1);  // follows its moved channel
    }
    ForEachNode(this, [index, last](VOrvGeneralDistributor* node) {
        for (auto& record : node->dir_) {
            record.Channels[static_cast<std::size_t>(index)] = record.Channels[static_cast<std::size_t>(last)];
            record.Channels.pop_back();
        }
    });
    const auto at = static_cast<std::size_t>(index) * 2;
    const auto from = static_cast<std::size_t>(last) * 2;
    // The deleted channel's records are freed here; its EndGuard sees the Deleted mark and leaves
    // the freed record alone.
    records_[at] = std::move(records_[from]);
    records_[at + 1] = std::move(records_[from + 1]);
    records_.resize(records_.size() - 2);
    return true;
}

// Count -1 consumes everything, larger counts are clamped, and counts below -1 only raise an
// alert. Transferred shrinks with the front, so bytes already shown stay marked as shown: with 10
// shown, consuming 4 leaves 6.
void VOrvTopDistributor::ConsumeBuffer(int BufferIndex, int Count) {
    auto& record = Record(BufferIndex);
    if (Count < -1) {
        DebugAlert("VOrvTopDistributor.ConsumeBuffer: negative count");
        return;
    }
    const std::size_t size = record.Buffer.size();
    const std::size_t count =
        (Count == -1 || static_cast<std::size_t>(Count) > size) ? size : static_cast<std::size_t>(Count);
    record.Buffer.Consume(count);
    record.Transferred = record.Transferred > count ? record.Transferred - static_cast<std::uint32_t>(count) : 0;
}

// Only bytes and shown counts go; CleanAt and wanted values are kept.
void VOrvTopDistributor::DropAllBuffers() {
    for (auto& record : records_) {
        record->Buffer.Clear();
        record->Transferred = 0;
    }
}

// Detects a node leaving the tree during a handler. It searches the tree only when the root's
// gone_ count has moved since the last look, so each loss is reported once.
struct VOrvTopDistributor::Watch {
    const VOrvTopDistributor& top;
    const VOrvGeneralDistributor* node;
    std::uint64_t gone;
    Watch(const VOrvTopDistributor& t, const VOrvGeneralDistributor* n) : top(t), node(n), gone(t.gone_) {}
    // Whether the node has left the tree (or was freed) since the last look.
    bool Lost() {
        if (top.gone_ == gone) return false;
        gone = top.gone_;
        return !top.InTree(node);
    }
};

bool VOrvTopDistributor::InTree(const VOrvGeneralDistributor* node) const {
    // Compares addresses only: a freed node is never dereferenced.
    for (const auto& flat : Flat())
        if (flat.node == node) return true;
    return false;
}

// Flattens the tree in pre-order. Each entry's end is the index after its subtree, so a walk can
// skip a subtree in one step. Example: a root with A (whose child is A1) and B gives root end 4, A
// end 3, A1 end 3 and B end 4. The shape value it was built for is kept with the list.
void VOrvTopDistributor::RebuildFlat() const {
    flat_.clear();
    auto add = [this](auto& self, VOrvGeneralDistributor* node) -> void {
        const std::size_t at = flat_.size();
        flat_.push_back({node, 0});
        for (auto* child : node->children_) self(self, child);
        flat_[at].end = flat_.size();
    };
    add(add, const_cast<VOrvTopDistributor*>(this));
    flatShape_ = shape_;
}

// Visits the children of a node in list order. A child that leaves the list
// during its visit is replaced by the last child, which is visited next; the
// walk stops when the node itself leaves the tree.
template <typename Visit>
void VOrvTopDistributor::ForEachChild(VOrvGeneralDistributor* node, Visit&& visit) {
    Watch watch(*this, node);
    for (std::size_t i = 0; i < node->children_.size();) {
        VOrvGeneralDistributor* child = node->children_[i];
        // A false return from visit stops the whole walk.
        if (!visit(child)) return;
        if (watch.Lost()) return;
        if (i < node->children_.size() && node->children_[i] == child) ++i;
    }
}

// Cuts a record's bytes into pieces for the tree. Each cycle after the first runs DecodePass so
// that nodes state their wanted lengths, then takes the node LowestSearch finds, shows it the new
// bytes and polls its chain with the piece. A record that is already dispatching only gets Again
// set, so the running loop does one more cycle.
void VOrvTopDistributor::Dispatch(int BufferIndex, std::uint32_t& TheTime) {
    TopDataRecord* R = &Record(BufferIndex);
    if (R->Busy) {
        R->Again = true;
        return;
    }
    // Nothing buffered and nothing wanted since the last reset: the dispatch
    // would end at once and its reset would change nothing.
    if (R->Buffer.empty() && R->CleanAt == wantedWrites_) return;
    R->Busy = true;
    // This call's slot stays fixed, but DeleteChannel may rewrite the slot's buffer index or mark
    // it Deleted, so current() rereads it.
    const std::size_t slot = stack_.size();
    stack_.push_back({BufferIndex, StackMark::Running});

    // However the dispatch ends: release the record (unless its channel was
    // deleted and the record freed) and pop the finished stack entries.
    struct EndGuard {
        VOrvTopDistributor& top;
        TopDataRecord* record;
        std::size_t slot;
        ~EndGuard() {
            auto& entry = top.stack_[slot];
            if (entry.Mark != StackMark::Deleted) {
                record->Busy = false;
            } else if (entry.BufferIndex < 2) {
                // The main channel's records outlive DeleteChannel(nil): keep
                // them dispatchable, or the link's traffic would stall for good.
                record->Busy = false;
                record->Again = false;
            }
            entry.Mark = StackMark::Finished;
            while (!top.stack_.empty() && top.stack_.back().Mark == StackMark::Finished) top.stack_.pop_back();
        }
    } endGuard{*this, R, slot};

    const TDistributorChannel channel = R->Channel;
    auto current = [this, slot] { return stack_[slot].BufferIndex; };
    // A clean first cycle has no wanted values written since the last reset, so the search is
    // skipped; otherwise the values written since then are used straight away.
    const bool cleanAtStart = R->CleanAt == wantedWrites_;
    bool touched = false;  // entries written by the decode pass or the poll chain
    int n = 0;
    do {
        R->Again = false;
        if (R->Buffer.empty()) break;
        if (n > 0) {
            // The root's own entry is cleared before decoding, so after the poll chain it holds
            // what the taker's chain passed up.
            auto& own = Entry(current());
            own.WantedLength = 0;
            own.CutFailed = true;
            touched = true;
            DecodePass(this, slot, channel, TheTime);
            if (StackDeleted(slot)) return;
        }
        const int bi = current();
        VOrvGeneralDistributor* lowest = n == 0 && cleanAtStart ? nullptr : LowestSearch(bi);
        if (lowest) {
            const auto& taken = lowest->Entry(bi);
            // The piece is the wanted length capped at what is buffered, and fresh is only the
            // part not yet shown. Example: with 10 bytes buffered, 3 shown and a taker wanting 6,
            // fresh is bytes 3 to 5 and the piece is bytes 0 to 5.
            const std::size_t P = std::min(static_cast<std::size_t>(taken.WantedLength), R->Buffer.size());
            const bool failed = taken.CutFailed;
            const std::string_view bytes = R->Buffer.View();
            std::string fresh;
            if (P > R->Transferred) fresh = R->Buffer.Shown(R->Transferred, P - R->Transferred);
            // The piece keeps the raw bytes, masked or not, for the poll handlers.
            const std::string piece(bytes.substr(0, P));
            R->Transferred = static_cast<std::uint32_t>(P);
            Watch watch(*this, lowest);
            TransferPass(this, slot, channel, TheTime, failed, lowest, fresh);
            if (StackDeleted(slot)) return;
            if (!piece.empty()) {
                // A taker that left the tree while the piece was shown loses
                // its poll; the bytes were shown and are gone.
                const bool lost = watch.Lost();
                // processed is the taker's cut state after the transfer, or the state from before
                // it when the taker is gone.
                const bool processed = lost ? failed : lowest->Entry(current()).CutFailed;
                R->Buffer.Consume(P);
                // After the cut, Transferred counts only the shown bytes still left in the buffer.
                R->Transferred = R->Transferred > P ? R->Transferred - static_cast<std::uint32_t>(P) : 0;
                touched = true;
                if (!lost && !PollChain(lowest, slot, channel, TheTime, piece, processed)) return;
            }
        } else if (n > 0 && R->Buffer.size() > R->Transferred) {
            // Bytes nobody wants: shown once, kept for later cycles.
            const std::string fresh = R->Buffer.Shown(R->Transferred, R->Buffer.size() - R->Transferred);
            R->Transferred = static_cast<std::uint32_t>(R->Buffer.size());
            TransferPass(this, slot, channel, TheTime, true, nullptr, fresh);
            if (StackDeleted(slot)) return;
        }
        ++n;
    } while (Entry(current()).WantedLength != 0 || n < 2 || R->Again);
    // Resets only when something was written; afterwards CleanAt lets the next call on an empty
    // buffer return at once.
    if (touched || R->CleanAt != wantedWrites_) {
        WantedReset(current());
        R->CleanAt = wantedWrites_;
    }
}

// Clears the node's entry and calls its decode handlers, then does the same for its children, in
// pre-order. An inactive node stops here, so its subtree is neither cleared nor asked. Decode runs
// only for the main channel; the advanced handlers also get the channel.
void VOrvTopDistributor::DecodePass(VOrvGeneralDistributor* node, std::size_t slot, TDistributorChannel channel,
                                    std::uint32_t TheTime) {
    int bi = stack_[slot].BufferIndex;
    const int d = bi & 1;
    {
        auto& record = node->dir_[d];
        if (!record.Active) return;
        auto& entry = record.Channels[static_cast<std::size_t>(bi >> 1)];
        entry.WantedLength = 0;
        entry.CutFailed = true;
    }
    Watch watch(*this, node);
    auto stop = [&] { return watch.Lost() || StackDeleted(slot); };
    if (bi < 2 && node->dir_[d].Decode) {
        node->dir_[d].Decode(node, TheTime);
        if (stop()) return;
    }
    if (node->dir_[d].AdvancedDecode) {
        node->dir_[d].AdvancedDecode(node, channel, TheTime);
        if (stop()) return;
    }
    if (node->OnAdvancedComDecode) {
        // Reread because a handler may have deleted a channel and moved this one.
        bi = stack_[slot].BufferIndex;
        auto& own = node->Entry(bi);
        // The event gets the node's entry with its buffer pointer filled in.
        if (!own.Buffer) own.Buffer = &records_[static_cast<std::size_t>(bi)]->Buffer;
        node->OnAdvancedComDecode(node, channel, &own, TheTime);
        if (stop()) return;
    }
    ForEachChild(node, [&](VOrvGeneralDistributor* child) {
        DecodePass(child, slot, channel, TheTime);
        return !StackDeleted(slot);
    });
}

// The node wanting the fewest bytes; among equals the last one whose cut is
// good, or the first of them when all are cut as failed.
VOrvGeneralDistributor* VOrvTopDistributor::LowestSearch(int BufferIndex) {
    const auto& flat = Flat();
    const auto d = static_cast<std::size_t>(BufferIndex & 1);
    const auto ci = static_cast<std::size_t>(BufferIndex >> 1);
    // Walks in pre-order, skipping inactive subtrees, and counts only positive wants. A smaller
    // want always wins; with the tie rule, an equal want replaces the pick only when its cut is
    // good. Example: A wants 5 with a failed cut, B wants 5 with a good one, C wants 5 with a
    // failed one: B is picked.
    auto search = [&](bool tieRule, bool& wanted) {
        VOrvGeneralDistributor* best = nullptr;
        std::int32_t length = INT32_MAX;
        for (std::size_t i = 0; i < flat.size();) {
            const auto& record = flat[i].node->dir_[d];
            if (!record.Active) {
                i = flat[i].end;
                continue;
            }
            const auto& entry = record.Channels[ci];
            const std::int32_t W = entry.WantedLength;
            if (W > 0) {
                wanted = true;
                if (W <= length && !(tieRule && W == length && entry.CutFailed)) {
                    best = flat[i].node;
                    length = W;
                }
            }
            ++i;
        }
        return best;
    };
    bool wanted = false;
    // The tie rule leaves nothing picked only when every wanting node wants INT32_MAX with a
    // failed cut, because the first such want never beats the start value.
    VOrvGeneralDistributor* best = search(true, wanted);
    // Without a result only nodes wanting the largest length, all cut as
    // failed, can be left: the search without the tie rule takes the first.
    if (!best && wanted) best = search(false, wanted);
    // The second search lets ties replace the pick, so it returns the last of those nodes in walk
    // order.
    return best;
}

// Shows Data, the bytes not yet shown with masked ones hidden, to every active node in pre-order.
// Char polls run byte by byte, then the transfer handlers run with the taker and its cut state;
// Lowest is null for bytes that no node wants. The plain handlers run only on the main channel.
void VOrvTopDistributor::TransferPass(VOrvGeneralDistributor* node, std::size_t slot, TDistributorChannel channel,
                                      std::uint32_t TheTime, bool failed, VOrvGeneralDistributor* Lowest,
                                      std::string_view Data) {
    const int bi = stack_[slot].BufferIndex;
    const int d = bi & 1;
    if (!node->dir_[d].Active) return;
    const bool main = bi < 2;
    Watch watch(*this, node);
    auto stop = [&] { return watch.Lost() || StackDeleted(slot); };
    if (main && node->dir_[d].CharPoll) {
        for (const char c : Data) {
            node->dir_[d].CharPoll(node, TheTime, static_cast<std::uint8_t>(c));
            if (stop()) return;
        }
    }
    if (node->dir_[d].AdvancedCharPoll) {
        for (const char c : Data) {
            node->dir_[d].AdvancedCharPoll(node, channel, TheTime, static_cast<std::uint8_t>(c));
            if (stop()) return;
        }
    }
    if (main && node->dir_[d].Transfer) {
        node->dir_[d].Transfer(node, TheTime, Data, Lowest, failed);
        if (stop()) return;
    }
    if (node->dir_[d].AdvancedTransfer) {
        node->dir_[d].AdvancedTransfer(node, channel, TheTime, Data, Lowest, failed);
        if (stop()) return;
    }
    ForEachChild(node, [&](VOrvGeneralDistributor* child) {
        TransferPass(child, slot, channel, TheTime, failed, Lowest, Data);
        return !StackDeleted(slot);
    });
}

// Gives the piece to the taker and then to each ancestor up to the root, moving the wanted length
// and cut state one level up at each step, so the root's entry ends with the chain's answer.
bool VOrvTopDistributor::PollChain(VOrvGeneralDistributor* lowest, std::size_t slot, TDistributorChannel channel,
                                   std::uint32_t TheTime, std::string_view Piece, bool processed) {
    for (VOrvGeneralDistributor* node = lowest; node;) {
        int bi = stack_[slot].BufferIndex;
        const int d = bi & 1;
        // Kept in case a handler frees the node (a component released inside
        // its own event): its ancestors still see the piece it took.
        const VOrvDistributor_ChannelRecord carried = node->Entry(bi);
        VOrvGeneralDistributor* const parent = node->parent_;
        Watch watch(*this, node);
        if (bi < 2 && node->dir_[d].Poll) {
            node->dir_[d].Poll(node, TheTime, Piece, processed);
            if (StackDeleted(slot)) return false;
        }
        bool lost = watch.Lost();
        if (!lost && node->dir_[d].AdvancedPoll) {
            node->dir_[d].AdvancedPoll(node, channel, TheTime, Piece, processed);
            lost = watch.Lost();
        }
        // A deleted stack entry, or entries still open above this one, end the whole dispatch.
        if (StackDeleted(slot) || stack_.size() > slot + 1) return false;
        // The chain ends successfully at the root or when the parent has left the tree.
        if (node == this || !parent || !InTree(parent)) return true;
        bi = stack_[slot].BufferIndex;
        auto& up = parent->Entry(bi);
        // The node's own values go up only while it is still in place; otherwise the copy taken
        // before the handlers is used.
        if (!lost && node->parent_ == parent) {
            auto& own = node->Entry(bi);
            up.WantedLength = own.WantedLength;
            up.CutFailed = own.CutFailed;
            own.WantedLength = 0;
            own.CutFailed = true;
        } else {
            up.WantedLength = carried.WantedLength;
            up.CutFailed = carried.CutFailed;
        }
        node = parent;
    }
    return true;
}

// Zeroes the wanted lengths and marks cuts failed for one buffer index on every active node;
// inactive subtrees keep their values.
void VOrvTopDistributor::WantedReset(int BufferIndex) {
    const auto& flat = Flat();
    const auto d = static_cast<std::size_t>(BufferIndex & 1);
    const auto ci = static_cast<std::size_t>(BufferIndex >> 1);
    for (std::size_t i = 0; i < flat.size();) {
        auto& record = flat[i].node->dir_[d];
        if (!record.Active) {
            i = flat[i].end;
            continue;
        }
        record.Channels[ci].WantedLength = 0;
        record.Channels[ci].CutFailed = true;
        ++i;
    }
}

// Works in post-order: children are polled before the node's own OnTimerPoll, and a disabled node
// skips its whole subtree. A node already inside its poll only gets timerAgain_ set.
void VOrvTopDistributor::TimerPollPass(VOrvGeneralDistributor* node, std::uint32_t& TheTime) {
    if (!node->GlobalEnabled) return;
    if (node->timerBusy_) {
        node->timerAgain_ = true;
        return;
    }
    // Stores the node's time before polling; SendComDataNodeTime sends with it.
    node->nodeTime_ = TheTime;
    Watch watch(*this, node);
    ForEachChild(node, [&](VOrvGeneralDistributor* child) {
        TimerPollPass(child, TheTime);
        return true;
    });
    if (watch.Lost() || !node->OnTimerPoll) return;
    node->timerBusy_ = true;
    // If the handler throws, the busy flag is cleared before rethrowing (unless the node has
    // left), so later ticks can poll it again.
    try {
        node->OnTimerPoll(node, TheTime);
    } catch (...) {
        if (!watch.Lost()) node->timerBusy_ = false;
        throw;
    }
    if (watch.Lost()) return;
    node->timerBusy_ = false;
    // A nested poll request refreshes the shared time, which later siblings and ancestors then
    // see; the poll itself is not rerun.
    if (node->timerAgain_) {
        node->timerAgain_ = false;
        TheTime = GetTickCount();
        node->nodeTime_ = TheTime;
    }
}

// tickGuard_ keeps a nested tick from dispatching the main records while they are already being
// dispatched; the timer polls still run.
void VOrvTopDistributor::TimerTick(void* /*Sender*/) {
    if (destroying_ || !TimerEnabled) return;
    std::uint32_t TheTime = GetTickCount();
    if (!tickGuard_) {
        tickGuard_ = true;
        // Clears the guard even when a dispatch throws.
        struct Release {
            bool& flag;
            ~Release() { flag = false; }
        } release{tickGuard_};
        Dispatch(0, TheTime);
        Dispatch(1, TheTime);
    }
    TimerPollPass(this, TheTime);
}

// Entry point from the link: it appends the bytes to the channel's receive record, masked when any
// node holds the mask, and dispatches them. The root is its own top, so the channel lookup never
// throws, and an unknown channel is added.
void VOrvTopDistributor::ReceiveData(TDistributorChannel Channel, const std::uint8_t* Buffer,
                                     std::size_t BufferLength) {
    if (!ComHandlerEnabled) return;
    const int bi = ChannelIndexOf(Channel, nullptr) * 2;
    auto& record = Record(bi);
    record.Buffer.Append(std::string_view(reinterpret_cast<const char*>(Buffer), BufferLength),
                         !record.MaskHolders.empty());
    std::uint32_t TheTime = GetTickCount();
    nodeTime_ = TheTime;
    Dispatch(bi, TheTime);
    // DoTimerAfterData runs a full tick right after the data.
    if (DoTimerAfterData) TimerTick(this);
}

namespace {

// The root's handler on its link; a type of its own, so that the root can
// tell its handler from another one when it unbinds.
struct ReceiveForwarder {
    VOrvTopDistributor* top;
    void operator()(VOrvCommunicationComponent*, TCommChannel channel, const std::uint8_t* buffer,
                    std::uint16_t length) const {
        top->ReceiveData(channel, buffer, length);
    }
};

}  // namespace

// Unbinds only this root's own forwarder, so a receive handler set by someone else stays on the
// link. Both unbinding and binding release the main channel, so its buffers start empty.
void VOrvTopDistributor::SetComHandler(VOrvCommunicationComponent* handler) {
    if (comHandler_) {
        const TAdvancedEventReceiveData current = comHandler_->GetOnAdvancedReceiveData();
        if (const auto* forwarder = current.target<ReceiveForwarder>(); forwarder && forwarder->top == this)
            comHandler_->SetOnAdvancedReceiveData(nullptr);
        DeleteChannel(nullptr);
    }
    comHandler_ = handler;
    if (comHandler_) {
        comHandler_->SetOnAdvancedReceiveData(ReceiveForwarder{this});
        DeleteChannel(nullptr);
    }
}

void VOrvTopDistributor::SendComData(std::uint32_t& TheTime, std::string_view Data) { Send(TheTime, Data, false); }

// The bytes are echoed into the main send record and dispatched even when no link is bound.
void VOrvTopDistributor::Send(std::uint32_t& TheTime, std::string_view Data, bool masked) {
    if (comHandler_) comHandler_->Send(Data.data(), static_cast<std::uint32_t>(Data.size()));
    // Echoed and cut also when nothing is bound.
    Record(1).Buffer.Append(Data, masked);
    Dispatch(1, TheTime);
}

// OnUpdateHandler may replace the link and the target channel. Without a link nothing is sent or
// echoed, and the echo is filed under the original Channel, not the target.
void VOrvTopDistributor::SendComDataToChannel(TDistributorChannel Channel, std::uint32_t& TheTime,
                                              std::string_view Data) {
    VOrvCommunicationComponent* link = comHandler_;
    TDistributorChannel target = Channel;
    if (OnUpdateHandler) OnUpdateHandler(this, link, target);
    if (!link) return;
    link->SendToChannel(target, Data.data(), static_cast<std::uint32_t>(Data.size()));
    // Adding the channel also gives every node an entry for it.
    const int bi = FindOrAddChannel(Channel) * 2 + 1;
    Record(bi).Buffer.Append(Data);
    Dispatch(bi, TheTime);
}

}  // namespace qv

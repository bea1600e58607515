// The channel distribution tree: carries the byte stream between one link and
// all of its consumers on the user-interface thread.
//
// The root (VOrvTopDistributor) keeps one buffer per channel and direction.
// On every dispatch each active node states, through its decode handlers, how
// many bytes at the front of the buffer form its next piece and whether that
// piece is good; the node wanting the fewest bytes takes the piece, and its
// poll handlers and those of its ancestors see it. Every byte reaches the
// transfer handlers of every active node once (this feeds the terminal).
// Sent bytes are echoed into the send buffers and cut the same way.
//
// Bytes can be masked: a consumer that exchanges a secret (a login) has the
// bytes it receives, and those it sends as masked, reach every transfer and
// character-poll handler as '*', so that the terminal and any trace see their
// lengths and timing but never their content. Decode and poll handlers, which
// cut and take the pieces, still see the bytes as they are.
//
// The tree is stepped by its owner: TimerTick dispatches the main channel and
// runs every node's OnTimerPoll, children before their parent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VOrvGeneralDistributor;
class VOrvTopDistributor;
class VOrvCommunicationComponent;

// A channel is identified by an object reference; nullptr is the main channel,
// the link's own traffic.
using TDistributorChannel = const void*;

enum : int { kDirRecv = 0, kDirSend = 1 };

// The bytes of one channel and direction, held by the root. Pieces are cut
// from the front without moving the rest each time.
class TComBuffer {
public:
    // What a transfer or character-poll handler sees of a masked byte.
    static constexpr char kMaskChar = '*';

    std::string_view View() const { return std::string_view(data_).substr(head_); }
    std::size_t size() const { return data_.size() - head_; }
    bool empty() const { return data_.size() == head_; }
    unsigned char operator[](std::size_t i) const {
        return static_cast<unsigned char>(data_[head_ + i]);
    }

    // With `masked`, the bytes are shown only as kMaskChar (Shown).
    void Append(std::string_view bytes, bool masked = false);
    // Removes up to `count` bytes from the front.
    void Consume(std::size_t count);
    void Clear();
    // `count` bytes from `from` (counted from the front) as the transfer
    // and character-poll handlers may see them.
    std::string Shown(std::size_t from, std::size_t count) const;

private:
    std::string data_;
    // One flag a byte of data_, kept only while a masked byte is buffered
    // (empty otherwise, so that unmasked traffic pays nothing).
    std::string masked_;
    std::size_t head_ = 0;
};

// A node's entry for one channel and direction.
struct VOrvDistributor_ChannelRecord {
    const TComBuffer* Buffer = nullptr;  // cached reference to the root's buffer
    std::int32_t WantedLength = 0;       // 0 or less: nothing wanted
    bool CutFailed = false;
};
using PVOrvDistributor_ChannelRecord = VOrvDistributor_ChannelRecord*;

using TDistributorPollProc = std::function<void(VOrvGeneralDistributor* Sender, std::uint32_t TheTime)>;
using TDistributorDataProc = std::function<void(VOrvGeneralDistributor* Sender, std::uint32_t TheTime,
                                                std::string_view Data, bool& processed)>;
using TDistributorCharProc =
    std::function<void(VOrvGeneralDistributor* Sender, std::uint32_t TheTime, std::uint8_t Data)>;
using TDistributorTransferProc =
    std::function<void(VOrvGeneralDistributor* Sender, std::uint32_t TheTime, std::string_view Data,
                       VOrvGeneralDistributor* Lowest, bool failed)>;
using TDistributorAdvancedPollProc = std::function<void(
    VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime)>;
using TDistributorAdvancedDataProc =
    std::function<void(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                       std::uint32_t TheTime, std::string_view Data, bool& processed)>;
using TDistributorAdvancedCharProc =
    std::function<void(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                       std::uint32_t TheTime, std::uint8_t Data)>;
using TDistributorAdvancedTransferProc = std::function<void(
    VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
    std::string_view Data, VOrvGeneralDistributor* Lowest, bool failed)>;
using TDistributorChannelProc =
    std::function<void(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                       PVOrvDistributor_ChannelRecord rec, std::uint32_t TheTime)>;
// (rec is valid for the call; adding or deleting a channel moves it.)
using TDistributorUpdateComHandlerProc = std::function<void(
    VOrvGeneralDistributor* Sender, VOrvCommunicationComponent*& handler, TDistributorChannel& channel)>;

// The handlers of one direction of a node. The plain handlers see the main
// channel only; the advanced ones every channel.
struct VOrvDistributor_Handlers {
    TDistributorPollProc Decode;
    TDistributorDataProc Poll;
    TDistributorCharProc CharPoll;
    TDistributorTransferProc Transfer;
    TDistributorAdvancedPollProc AdvancedDecode;
    TDistributorAdvancedDataProc AdvancedPoll;
    TDistributorAdvancedCharProc AdvancedCharPoll;
    TDistributorAdvancedTransferProc AdvancedTransfer;
};

// One direction of a node: its handlers, its active flag and its entry per
// channel index.
struct VOrvDistributor_DataRecord : VOrvDistributor_Handlers {
    bool Active = true;
    std::vector<VOrvDistributor_ChannelRecord> Channels = std::vector<VOrvDistributor_ChannelRecord>(1);
};

class VOrvGeneralDistributor {
protected:
    // Declared first: the event references below point into it.
    std::array<VOrvDistributor_DataRecord, 2> dir_;

public:
    explicit VOrvGeneralDistributor(std::string name = {});
    virtual ~VOrvGeneralDistributor();
    VOrvGeneralDistributor(const VOrvGeneralDistributor&) = delete;
    VOrvGeneralDistributor& operator=(const VOrvGeneralDistributor&) = delete;

    std::string Name;
    bool GlobalEnabled = true;

    // The handlers of receive (0) and send (1); a direction above 1 is a
    // range error.
    VOrvDistributor_Handlers& Handlers(int Direction);

    // Events. Each Recv/Send pair is the receive or send field of Handlers().
    TDistributorPollProc OnTimerPoll;
    TDistributorPollProc& OnComRecvDecode{dir_[kDirRecv].Decode};
    TDistributorPollProc& OnComSendDecode{dir_[kDirSend].Decode};
    TDistributorDataProc& OnComRecvPoll{dir_[kDirRecv].Poll};
    TDistributorDataProc& OnComSendPoll{dir_[kDirSend].Poll};
    TDistributorCharProc& OnComRecvCharPoll{dir_[kDirRecv].CharPoll};
    TDistributorCharProc& OnComSendCharPoll{dir_[kDirSend].CharPoll};
    TDistributorTransferProc& OnComRecvTransfer{dir_[kDirRecv].Transfer};
    TDistributorTransferProc& OnComSendTransfer{dir_[kDirSend].Transfer};
    TDistributorAdvancedPollProc& OnAdvancedRecvDecode{dir_[kDirRecv].AdvancedDecode};
    TDistributorAdvancedPollProc& OnAdvancedSendDecode{dir_[kDirSend].AdvancedDecode};
    TDistributorAdvancedDataProc& OnAdvancedRecvPoll{dir_[kDirRecv].AdvancedPoll};
    TDistributorAdvancedDataProc& OnAdvancedSendPoll{dir_[kDirSend].AdvancedPoll};
    TDistributorAdvancedCharProc& OnAdvancedRecvCharPoll{dir_[kDirRecv].AdvancedCharPoll};
    TDistributorAdvancedCharProc& OnAdvancedSendCharPoll{dir_[kDirSend].AdvancedCharPoll};
    TDistributorAdvancedTransferProc& OnAdvancedRecvTransfer{dir_[kDirRecv].AdvancedTransfer};
    TDistributorAdvancedTransferProc& OnAdvancedSendTransfer{dir_[kDirSend].AdvancedTransfer};
    TDistributorChannelProc OnAdvancedComDecode;

    // Buffer index = channel index * 2 + direction. A buffer reference lets
    // the holder read the bytes and see them change in place.
    virtual const TComBuffer* GetComBufferByIndex(int BufferIndex);
    virtual std::int32_t GetWantedLengthByIndex(int BufferIndex);
    virtual void SetWantedLengthByIndex(int BufferIndex, std::int32_t Length);
    virtual bool GetCutFailedByIndex(int BufferIndex);
    virtual void SetCutFailedByIndex(int BufferIndex, bool Failed);
    // The per-channel forms add a channel seen for the first time.
    virtual const TComBuffer* GetComBuffer(TDistributorChannel Channel, int Direction);
    virtual std::int32_t GetWantedLength(TDistributorChannel Channel, int Direction);
    virtual void SetWantedLength(TDistributorChannel Channel, int Direction, std::int32_t Length);
    virtual bool GetCutFailed(TDistributorChannel Channel, int Direction);
    virtual void SetCutFailed(TDistributorChannel Channel, int Direction, bool Failed);
    // Sending on the main channel, with the node's own time.
    virtual void SendComDataNodeTime(std::string_view Data);
    // The same, with the bytes masked in the send buffer: the link gets them
    // as they are, the transfer and character-poll handlers only as '*'.
    void SendComDataMasked(std::string_view Data);
    // While the node holds the mask of a channel, every byte received on it
    // is masked as it is buffered. A node holds it until it lets it go or
    // leaves the tree.
    void SetReceiveMasked(TDistributorChannel Channel, bool Masked);
    virtual void SendComData(std::uint32_t& TheTime, std::string_view Data);
    virtual void SendComDataToChannel(TDistributorChannel Channel, std::uint32_t& TheTime,
                                      std::string_view Data);

    // Makes Child active in both directions and every other child inactive
    // (nullptr: all inactive); when a flag changed, the root empties all its
    // buffers.
    void SetActiveChild(VOrvGeneralDistributor* Child);
    bool GetActive(int Direction);
    void SetActive(int Direction, bool Value);

    // The root of the tree, or nullptr when the chain has none.
    VOrvTopDistributor* GetTopDistributor() const { return top_; }
    VOrvGeneralDistributor* GetParent() const { return parent_; }
    const std::vector<VOrvGeneralDistributor*>& Children() const { return children_; }
    // The tick time of the node's last timer-poll pass (or of the data that
    // last arrived, for the root).
    std::uint32_t NodeTime() const { return nodeTime_; }

protected:
    friend class VOrvTopDistributor;
    friend class VOrvDistributor;

    // The root reached through this node, or an exception with `message`.
    VOrvTopDistributor& RequireTop(const char* message) const;
    VOrvDistributor_ChannelRecord& Entry(int BufferIndex) {
        auto& channels = dir_[BufferIndex & 1].Channels;
        const auto ci = static_cast<std::size_t>(BufferIndex >> 1);
        if (BufferIndex < 0 || ci >= channels.size()) RangeError();
        return channels[ci];
    }
    [[noreturn]] static void RangeError();
    int ChannelIndexOf(TDistributorChannel Channel, const char* message);
    // Sets the cached root of the node and its subtree; the nodes that leave a
    // tree are forgotten by its root's running passes.
    void SetTopOfSubtree(VOrvTopDistributor* top);
    // Sizes the channel entries of the node and its subtree.
    void ResizeEntriesOfSubtree(std::size_t count);
    void LeaveParent();
    void DetachChildren();

    std::vector<VOrvGeneralDistributor*> children_;
    VOrvGeneralDistributor* parent_ = nullptr;
    VOrvTopDistributor* top_ = nullptr;
    std::uint32_t nodeTime_ = 0;
    bool timerBusy_ = false;
    bool timerAgain_ = false;
};

// A child node, through which a consumer sends and receives.
class VOrvDistributor : public VOrvGeneralDistributor {
public:
    explicit VOrvDistributor(std::string name = {});
    ~VOrvDistributor() override;

    bool AutomaticConnect = true;

    VOrvGeneralDistributor* GetDistributor() const { return parent_; }
    // Hangs the node under Parent (nullptr: under none). A parent that is the
    // node itself or lies below it leaves the node without a parent.
    void SetDistributor(VOrvGeneralDistributor* Parent);
};

// The root: holds the channel table and is bound to the link.
class VOrvTopDistributor : public VOrvGeneralDistributor {
public:
    explicit VOrvTopDistributor(std::string name = {});
    ~VOrvTopDistributor() override;

    bool TimerEnabled = true;
    bool ComHandlerEnabled = true;
    bool DoTimerAfterData = true;
    TDistributorUpdateComHandlerProc OnUpdateHandler;

    VOrvCommunicationComponent* GetComHandler() const { return comHandler_; }
    // Binds the link: its received data reaches ReceiveData, and the main
    // channel is emptied on binding and unbinding. The link must stay alive
    // while it is bound; unbind it (nullptr) before freeing it.
    void SetComHandler(VOrvCommunicationComponent* handler);

    const TComBuffer* GetComBufferByIndex(int BufferIndex) override;
    void SendComData(std::uint32_t& TheTime, std::string_view Data) override;
    void SendComDataToChannel(TDistributorChannel Channel, std::uint32_t& TheTime,
                              std::string_view Data) override;

    // One step of the tree: dispatches the main channel's received, then sent
    // bytes, then runs the timer-poll pass.
    void TimerTick(void* Sender = nullptr);
    // Bytes from the link on a channel: buffered, dispatched at once and,
    // with DoTimerAfterData, followed by a whole tick.
    void ReceiveData(TDistributorChannel Channel, const std::uint8_t* Buffer, std::size_t BufferLength);
    void ReceiveData(TDistributorChannel Channel, std::string_view Data) {
        ReceiveData(Channel, reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size());
    }

    int FindOrAddChannel(TDistributorChannel Channel);
    // Empties and releases the main channel (nullptr) or removes another one,
    // moving the last channel into its index. False for an unknown channel.
    bool DeleteChannel(TDistributorChannel Channel);
    int ChannelCount() const { return static_cast<int>(records_.size() / 2); }
    TDistributorChannel ChannelAt(int ChannelIndex) const;
    bool IsReleased(int BufferIndex) const;

    void Dispatch(int BufferIndex, std::uint32_t& TheTime);
    // Removes Count bytes (-1 or more than there are: all) from the front.
    void ConsumeBuffer(int BufferIndex, int Count);
    void DropAllBuffers();

private:
    friend class VOrvGeneralDistributor;

    struct TopDataRecord {
        bool Busy = false;
        bool Again = false;
        std::uint32_t Transferred = 0;
        TComBuffer Buffer;
        TDistributorChannel Channel = nullptr;
        bool Released = true;
        // wantedWrites_ when the tree's entries of this buffer were last reset.
        std::uint64_t CleanAt = ~std::uint64_t{0};
        // The nodes that have the bytes received here masked.
        std::vector<const VOrvGeneralDistributor*> MaskHolders;
    };
    enum class StackMark : std::uint8_t { Running, Deleted, Finished };
    struct StackEntry {
        int BufferIndex;
        StackMark Mark;
    };

    TopDataRecord& Record(int BufferIndex);
    void SetMaskHolder(int BufferIndex, const VOrvGeneralDistributor* node, bool holds);
    // A node that leaves the tree lets go of every mask it holds.
    void ForgetMaskHolder(const VOrvGeneralDistributor* node);
    void Send(std::uint32_t& TheTime, std::string_view Data, bool masked);
    bool StackDeleted(std::size_t slot) const { return stack_[slot].Mark == StackMark::Deleted; }

    // Handlers may free or detach nodes. Every node that leaves the tree
    // counts in gone_; a pass that sees the count move checks whether the
    // node it works on is still in the tree before touching it again.
    struct Watch;
    bool InTree(const VOrvGeneralDistributor* node) const;
    void NodeLeft() { ++gone_, ++shape_; }
    void NodeJoined() { ++shape_, ++wantedWrites_; }
    // Counts every outside change of wanted lengths, cut flags and active
    // flags: while it stands still after a dispatch's final reset, the next
    // dispatch's first lowest search has nothing to find.
    void WantedWritten() { ++wantedWrites_; }

    // The tree in pre-order, each node with the end of its subtree; rebuilt
    // when the shape changed. Used by the passes that call no handler.
    struct FlatNode {
        VOrvGeneralDistributor* node;
        std::size_t end;
    };
    const std::vector<FlatNode>& Flat() const {
        if (flatShape_ != shape_) RebuildFlat();
        return flat_;
    }
    void RebuildFlat() const;

    void DecodePass(VOrvGeneralDistributor* node, std::size_t slot, TDistributorChannel channel,
                    std::uint32_t TheTime);
    VOrvGeneralDistributor* LowestSearch(int BufferIndex);
    void TransferPass(VOrvGeneralDistributor* node, std::size_t slot, TDistributorChannel channel,
                      std::uint32_t TheTime, bool failed, VOrvGeneralDistributor* Lowest, std::string_view Data);
    // False when the dispatch must end at once.
    bool PollChain(VOrvGeneralDistributor* lowest, std::size_t slot, TDistributorChannel channel,
                   std::uint32_t TheTime, std::string_view Piece, bool processed);
    void WantedReset(int BufferIndex);
    void TimerPollPass(VOrvGeneralDistributor* node, std::uint32_t& TheTime);
    template <typename Visit>
    void ForEachChild(VOrvGeneralDistributor* node, Visit&& visit);
    template <typename Fn>
    void ForEachNode(VOrvGeneralDistributor* node, Fn&& fn);

    std::vector<std::unique_ptr<TopDataRecord>> records_;
    std::vector<StackEntry> stack_;
    mutable std::vector<FlatNode> flat_;  // a cache
    std::uint64_t gone_ = 0;
    std::uint64_t shape_ = 0;
    mutable std::uint64_t flatShape_ = ~std::uint64_t{0};
    std::uint64_t wantedWrites_ = 0;
    VOrvCommunicationComponent* comHandler_ = nullptr;
    bool tickGuard_ = false;
    bool destroying_ = false;
};

}  // namespace qv

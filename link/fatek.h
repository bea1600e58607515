// A client of Fatek programmable logic controllers in their ASCII serial
// protocol, speaking through a node of its own ("VOrvFatek_Distr") placed
// under any node of the channel distribution tree.
//
// Active, it keeps the registers of its list up to date by polling and
// writes those whose value the application changed, packing as many
// registers into each request as the packet limits allow: writes first
// (command 49), then runs of at least three consecutive registers (46),
// then any others (48). Listening, it only watches the traffic between
// another master and a controller and reports the values it sees. Values
// reach the application through OnChangeValue.
//
// A frame: STX, the station's two characters, the request text (command
// code and data), the checksum (the sum of every byte from STX on, modulo
// 256, as two upper-case hexadecimal digits) and ETX; a reply carries an
// error character ("0": none) after the command code. Nothing in a reply
// names the request it answers, so the client sends one request at a time
// and never takes a frame for the reply of a request it has given up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/distributor.h"

namespace qv {

class VOrvFatek;

enum VOrvFatek_Activity : std::uint8_t {
    vof_amOff,        // nothing is sent or taken
    vof_amPassive,    // replies are taken; the application sends its own requests
    vof_amActive,     // the list is polled and written
    vof_amListening,  // another master's exchange is watched
};

// Register kinds.
enum : std::uint8_t {
    vof_kBit = 0,
    vof_k16 = 1,  // 16 bits, signed
    vof_k32 = 2,  // 32 bits, signed; counts as two registers in a run
};

// The packet limits of the controller.
struct VOrvFatek_Options_MaxCommLengths {
    std::int32_t C46 = 254;   // registers per command 46 (a 32-bit one counts two)
    std::int32_t R46 = 5000;  // characters of data expected in a command 46 reply
    std::int32_t C48 = 255;   // registers per command 48
    std::int32_t R48 = 333;   // characters of data expected in a command 48 reply
    std::int32_t S48 = 1499;  // characters of register names in a command 48 request
    std::int32_t C49 = 255;   // registers per command 49
    std::int32_t S49 = 511;   // characters of names and values in a command 49 request
};
struct VOrvFatek_Options {
    VOrvFatek_Options_MaxCommLengths MaxCommLengths;
};

// One register of the list.
struct VOrvFatek_Value {
    std::string Name;  // as ParseRegisterName gives it
    std::uint8_t Kind = vof_kBit;
    bool WritePending = false;
    bool Known = false;
    bool ReadPending = false;
    std::int32_t ValueToWrite = 0;
    std::int32_t LastValue = 0;
};

// A register name from `pos` in `text`, first letters in either case: C, M,
// S, T, X, Y and four digits (bits); D and five digits, R and five digits,
// WM, WX, WY and four digits (16 bits); DD, DR and five digits (32 bits).
// The digits are taken as far as they are decimal digits, at most that many,
// and padded with leading zeros. False, and `pos` unmoved, for any other
// beginning.
bool ParseRegisterName(std::string_view text, std::size_t& pos, std::string& name, std::uint8_t& kind);
// The characters of a value of the kind: 1, 4 or 8.
std::size_t RegisterValueWidth(std::uint8_t kind);
// A bit as "0" or "1" (any value but 0 is "1"); 16 and 32 bits as four and
// eight upper-case hexadecimal digits, negative values in two's complement.
std::string FormatRegisterValue(std::uint8_t kind, std::int32_t value);
// The value of the kind from `pos`, moving `pos` past it; false (and `pos`
// unmoved) when the text ends first or holds anything else.
bool ParseRegisterValue(std::string_view text, std::size_t& pos, std::uint8_t kind, std::int32_t& value);
// The next register: one added to the decimal digits at the end, carried to
// the left (R00099 gives R00100); empty when the carry reaches a letter.
std::string IncrementRegisterName(std::string_view name);

using VOrvFatek_ChangeValueEvent = std::function<void(VOrvFatek* Sender, const std::string& reg, std::int32_t val)>;
using VOrvFatek_ChangeStateEvent = std::function<void(VOrvFatek* Sender, std::uint8_t state)>;
using VOrvFatek_ErrorEvent = std::function<void(VOrvFatek* Sender, const std::string& text)>;
using VOrvFatek_AdditionalQueryEvent = std::function<void(VOrvGeneralDistributor* node, std::uint32_t time)>;

class VOrvFatek {
public:
    // After a reply time-out, how long the line must have been quiet before
    // the next request; also the grace a reply has beyond its allowance.
    static constexpr std::uint32_t kQuietMs = 300;

    VOrvFatek();
    ~VOrvFatek();
    VOrvFatek(const VOrvFatek&) = delete;
    VOrvFatek& operator=(const VOrvFatek&) = delete;

    VOrvFatek_Activity GetActivityMode() const { return activity_; }
    void SetActivityMode(VOrvFatek_Activity mode) { activity_ = mode; }
    // The controller's station: two hexadecimal digits. Setting it takes the
    // first two characters when both are hexadecimal digits, else nothing.
    const std::string& GetAddress() const { return address_; }
    void SetAddress(std::string_view text);
    // The parent of the own node; setting it links the node under the given one.
    VOrvGeneralDistributor* GetDistributor() const { return node_->GetDistributor(); }
    void SetDistributor(VOrvGeneralDistributor* parent) { node_->SetDistributor(parent); }
    VOrvDistributor* Node() const { return node_.get(); }

    VOrvFatek_Options Options;
    VOrvFatek_ChangeValueEvent OnChangeValue;
    // 2 after each reply handled, 0 after a reply time-out.
    VOrvFatek_ChangeStateEvent OnChangeState;
    VOrvFatek_ErrorEvent OnError;
    // A poll found nothing to send: the application may send a request.
    VOrvFatek_AdditionalQueryEvent OnAdditionalQuery;

    // The application's list. Watching a register asks for its value (again
    // when it is known): it is read by the next polls. Writing one sets the
    // value to write, as the register can hold it. Both add the register
    // when it is new; false for a text that is no register name.
    bool WatchRegister(std::string_view name);
    bool WriteRegister(std::string_view name, std::int32_t value);
    // In name order.
    const std::vector<VOrvFatek_Value>& Values() const { return values_; }
    const VOrvFatek_Value* FindValue(std::string_view name) const;
    std::uint8_t GetState() const { return state_; }
    bool IsWaiting() const { return waiting_; }

    // Sends a request text (command code and data) in a frame to the
    // station, and waits for its reply for `allowance` ms (and kQuietMs
    // more); without one, 1.5 times the frame's length.
    void SendRequest(std::string_view request, std::int32_t allowance = -1);

    // The node's handlers.
    void Poll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime);
    void RecvDecode(VOrvGeneralDistributor* Sender, std::uint32_t TheTime);
    void SendDecode(VOrvGeneralDistributor* Sender, std::uint32_t TheTime);
    // Every request frame sent becomes the one the next reply answers.
    void StoreRequest(VOrvGeneralDistributor* Sender, std::uint32_t TheTime, std::string_view Data, bool& processed);
    void DataPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime, std::string_view Data, bool& processed);
    void ValueReceived(const std::string& name, std::int32_t value);

private:
    VOrvFatek_Value* Find(std::string_view name);
    VOrvFatek_Value* Add(std::string_view text);
    void Send(std::string_view request, std::int32_t allowance, std::uint32_t TheTime);
    void Decode(int direction);
    bool FrameIsGood(std::string_view frame, bool checkError) const;
    void SetState(std::uint8_t state);
    void Error(const std::string& text);
    // The three packing passes; each true when it sent a request.
    bool WritePass(std::uint32_t TheTime);
    bool ConsecutivePass(std::uint32_t TheTime);
    bool MixedPass(std::uint32_t TheTime);
    // Hands the values of a reply (or of a request that carries them) to
    // ValueReceived; true when the frame was fully understood.
    bool TakeValues(std::string_view frame, std::string_view request);

    std::unique_ptr<VOrvDistributor> node_;
    VOrvFatek_Activity activity_ = vof_amPassive;
    std::string address_ = "01";
    std::vector<VOrvFatek_Value> values_;
    bool waiting_ = false;
    std::int32_t allowance_ = 0;
    std::uint32_t sentAt_ = 0;
    std::string lastRequest_;
    std::uint8_t state_ = 0;
    // After a time-out: the next request waits for a quiet line.
    bool quietNeeded_ = false;
    std::uint32_t quietFrom_ = 0;
};

}  // namespace qv

// The OBEX handler of the GSM modem component: it fetches named objects
// (a phonebook as "telecom/pb.vcf", ...) from a phone that offers an OBEX
// server on its AT link. A user of the component's record asks for an object
// by name; the handler sends "AT*EOBEX", and once the phone has answered
// "CONNECT" (the OBEX tracker, modem/obex_tracker.h, then moves the link to
// the OBEX mode) it opens a session, sends one GET an object that is still
// missing and collects the Body pieces of the answers, stores the object and
// reports its name, and disconnects when none is missing.
//
// Only a phone whose maker says "ERICSSON" (or an unknown one) is asked; an
// error to "AT*EOBEX" stops the asking until the command stream is reset.
// A session that goes wrong ends: a CONNECT or GET answered with a failure,
// or not at all within AfterError, is followed by DISCONNECT and its
// objects are not asked for again before the next restart; a DISCONNECT
// answered with a failure, or not at all, gives the link's mode up as
// unknown, so that the data-mode handler finds it again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modem/dect_modem.h"
#include "modem/gsm_perif.h"

namespace qv {

// One object of the phone, by its name.
class VOrvOBEXObject {
public:
    explicit VOrvOBEXObject(std::string Name) : name_(std::move(Name)) {}

    const std::string& Name() const { return name_; }
    // Empty until it has been fetched.
    const std::string& Content() const { return content_; }
    // Fetched: also an object the phone has empty.
    bool Fetched() const { return fetched_; }
    // The phone refused it, or its session failed: not asked for again
    // before the next restart.
    bool Failed() const { return failed_; }
    bool Missing() const { return !fetched_ && !failed_; }

private:
    friend class VOrvModemPerifRecord_OBEX;
    std::string name_;
    std::string content_;
    bool fetched_ = false;
    bool failed_ = false;
};

class VOrvModemPerifRecord_OBEX {
public:
    VOrvModemPerifRecord_OBEX() = default;
    VOrvModemPerifRecord_OBEX(const VOrvModemPerifRecord_OBEX&) = delete;
    VOrvModemPerifRecord_OBEX& operator=(const VOrvModemPerifRecord_OBEX&) = delete;

    // The object of that name (compared exactly), added at the end when
    // there is none; a new one is fetched from the next poll on.
    VOrvOBEXObject& Request(const std::string& Name);
    VOrvOBEXObject* Find(std::string_view Name) const;
    // The first object still to fetch, or nullptr.
    VOrvOBEXObject* FirstMissing() const;
    // In the order they were asked for; objects are never removed.
    const std::vector<std::unique_ptr<VOrvOBEXObject>>& Objects() const { return objects_; }

    // The server's largest packet, from its CONNECT response; -1 while no
    // session is open. Kept for users; requests are not cut to it.
    int MaxPacketLength() const { return maxPacketLength_; }
    void SetMaxPacketLength(int Value) { maxPacketLength_ = Value; }

    // Stores the content and tells the target.
    void Store(VOrvOBEXObject& Object, std::string Content);
    void MarkFailed(VOrvOBEXObject& Object) { Object.failed_ = true; }
    // A restart: every failed object may be asked for again.
    void ForgetFailures();

    // The handler's: told the name of each object stored.
    std::function<void(const std::string& Name)> OnStored;

private:
    std::vector<std::unique_ptr<VOrvOBEXObject>> objects_;
    int maxPacketLength_ = -1;
};

// The session steps, with their documented numbers.
enum class TObexStep : std::uint8_t {
    Idle = 0,
    CommandSent = 1,     // "AT*EOBEX" is the command in progress
    ConnectDue = 2,      // "CONNECT" came: OBEX CONNECT to send
    ConnectSent = 3,     // its response awaited
    SessionOpen = 4,     // the next GET or the DISCONNECT to send
    GetSent = 5,         // a GET's response awaited
    ContinueDue = 6,     // part of the body came: the continuation GET to send
    DisconnectSent = 7,  // the DISCONNECT's response awaited
};

class VOrvModemPerif_OBEX : public VOrvModemPerif {
public:
    // *Event is the component's ChangedOBEX.
    VOrvModemPerif_OBEX(VOrvModem& Modem, TNotifyStringEvent* Event, VOrvModemPerifRecord_OBEX& Record);
    ~VOrvModemPerif_OBEX() override;

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void PollOBEX(std::uint32_t TheTime) override;
    void OBEXReceived(std::uint32_t TheTime, std::string_view Data) override;
    void ModelQuirks(const std::string& Manufacturer, const std::string& Model) override;
    // The time-outs of the requests in flight.
    void Tick(std::uint32_t TheTime) override;
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    std::string GetHint() const override { return "OBEX"; }
    bool IsReadyToGo() const override { return true; }
    bool IsBusy() const override { return IsWaiting() || step_ != TObexStep::Idle; }

    TObexStep Step() const { return step_; }
    // 0 untested, 1 supported, 2 not supported.
    std::uint8_t Support() const { return support_; }
    // A maker other than "ERICSSON" was named: never asked.
    bool OtherMaker() const { return otherMaker_; }

private:
    void Send(std::uint32_t TheTime, const std::string& Packet, TObexStep Next);
    // A CONNECT or GET failed: its objects are not asked for again, and the
    // session ends.
    void SessionFailed();
    // The DISCONNECT went wrong: the link's mode is worked out again.
    void ModeLost();
    void Got(std::string_view Content);

    VOrvModemPerifRecord_OBEX& record_;
    TNotifyStringEvent* event_;
    TObexStep step_ = TObexStep::Idle;
    std::uint8_t support_ = 0;
    bool otherMaker_ = false;
    // The session ends with the next packet sent.
    bool closing_ = false;
    std::string name_;  // of the object being fetched
    std::string body_;  // received so far
    std::uint32_t sentTick_ = 0;
    // The DISCONNECT was answered Success, and the link should be back in
    // command mode since then.
    bool closed_ = false;
};

}  // namespace qv

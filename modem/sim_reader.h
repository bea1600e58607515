// The SIM file handler of the GSM modem component: it reads the SIM card's
// files through restricted SIM access ("+CRSM") into the file tree of its
// record (modem/sim_files.h): STATUS (242) for the files whose status is
// requested, READ BINARY (176) for transparent files and READ RECORD (178,
// absolute mode) for files with records whose contents are requested.
//
// A modem that refuses "+CRSM=?", a bare STATUS or a READ BINARY inside the
// file has no SIM access: nothing more goes out until the next restart, and
// the record's availability says so. A file the card refuses, or answers with
// anything that is not the data asked for, gets no more requests until the
// next restart, which rebuilds the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "modem/gsm_perif.h"
#include "modem/sim_files.h"

namespace qv {

// A file changed (File), or the tree did (nullptr). Sender: the component.
using TNotifyVOrvSIMFileEvent = std::function<void(const void* Sender, VOrvSIMfile* File)>;

// The commands, numbered as the handler keeps them.
enum : int {
    kSimNone = 0,
    kSimTest = 1,      // "+CRSM=?"
    kSimCommand = 2,   // "+CRSM=" with parameters
    kSimRead = 3,      // "+CRSM?"
    kSimAnswered = 4,  // its "+CRSM: " line came; the final result is still to come
};

// The longest piece of a transparent file one READ BINARY asks for.
inline constexpr int kSIMReadPiece = 255;

// The parameters of a "+CRSM=" command: command, file id, P1, P2, P3; -1
// for each that is missing or no decimal number.
struct TCrsmParameters {
    int command = -1;
    int fileId = -1;
    int p1 = -1, p2 = -1, p3 = -1;
    int count = 0;  // how many items the list has
};
TCrsmParameters ReadCrsmParameters(const std::string& Parameters);

class VOrvModemPerif_SIM : public VOrvModemPerif {
public:
    VOrvModemPerif_SIM(VOrvModem& Modem, TNotifyVOrvSIMFileEvent* Event, VOrvModemPerifRecord_SIM& Record);
    ~VOrvModemPerif_SIM() override { record_.OnNotify = nullptr; }

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    // An update (214, 220) may take the card 10 s more; every command 2 s and
    // 3 ms a byte of P3.
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    // Nothing in progress, support untested, the tree rebuilt.
    void Restart(std::uint32_t TheTime) override;
    void Detach() override;
    std::string GetHint() const override { return "SIM"; }
    bool IsReadyToGo() const override { return true; }
    bool IsBusy() const override { return IsWaiting() || command_ != kSimNone; }

    int Command() const { return command_; }
    const std::string& Parameters() const { return parameters_; }
    // 0 untested, 1 supported, 2 not supported.
    int Support() const { return support_; }

private:
    void SetCommand(int Command);
    void NoSimAccess(std::uint32_t TheTime);
    // Queues the read of File's next piece or record, if it has one.
    void QueueRead(VOrvSIMfileE& File);
    void QueueScan();
    // The "+CRSM: " answer to the command in progress.
    void Answer(std::uint32_t TheTime, const std::string& Text);

    VOrvModemPerifRecord_SIM& record_;
    TNotifyVOrvSIMFileEvent* event_;
    int command_ = kSimNone;
    std::string parameters_;
    int support_ = 0;
};

}  // namespace qv

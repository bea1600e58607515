// The SIM files and the phonebook of the GSM component fed what a card and a
// modem may answer: statuses in either layout and pieces of contents at any
// offset given to the files straight; "+CRSM: " and "+CPB..: " lines and
// final results in every command state of the handlers, which read the files
// users request and the phonebook from the simulator's modem while its card
// answers as the input says; and any wish of a user. The SIM handler never
// asks for more than a byte's worth of data or reads outside a file it
// knows, the files stay consistent, no answer or wish brings anything but a
// plain storage name, dial characters or an escaped text into a phonebook
// command, and no entry is written again and again.
//
// The input: one byte of set-up (bit 0: the phonebook works; bit 1: a
// wanted storage follows up to a 0 byte), then a row of actions, each an
// opcode byte (mod 11) and operands:
//   0 k text        SetStatus of file k with the text
//   1 k o o text    StoreContents of file k (an EF) at offset o o
//   2 k c           RequestStatus (c even) or RequestContents of file k
//   3 m text        the card answers "+CRSM": as itself (m%5 0), with the
//                   line "+CRSM: " text, ERROR, SIM BUSY, or not at all
//   4 t             t x 10 ms of ticks
//   5 text          the line "+CRSM: " text delivered now
//   6 text          "AT+CRSM" text typed
//   7 x             restart, a scan from x*16, a final result, a UICC card
//   8 text          the line "+CPB" text delivered now
//   9 m text        the card answers "+CPB": as itself (m%3 0), with the
//                   line "+CPB" text, or ERROR
//   10 k w text     wish for entry k%8+1 of the current storage: its number
//                   (w even) or its text
// A file k is entry k of the record's list (modulo its length).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "modem/gsm_modem.h"
#include "modem/phonebook.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

using qv::sim::CardFault;

// The number after the n-th comma of a "+CRSM=" command, -1 when missing.
int CrsmItem(std::string_view command, int n) {
    std::size_t at = command.find('=');
    for (int i = 0; i < n && at != std::string_view::npos; ++i) at = command.find(',', at + 1);
    if (at == std::string_view::npos) return -1;
    int v = 0, digits = 0;
    for (std::size_t i = at + 1; i < command.size() && command[i] >= '0' && command[i] <= '9' && digits < 7; ++i, ++digits)
        v = v * 10 + (command[i] - '0');
    return digits ? v : -1;
}

// A phonebook command the handler built: a plain storage name, dial
// characters, and texts of printable characters without quotes.
void CheckPhonebookCommand(std::string_view command) {
    if (command == "+CPBS=?" || command == "+CPBR=?" || command == "+CPBW=?") return;
    if (command.rfind("+CPBS=", 0) == 0) {
        QV_FUZZ_CHECK(command.size() >= 9 && command[6] == '"' && command.back() == '"');
        QV_FUZZ_CHECK(qv::IsPhonebookStorageName(command.substr(7, command.size() - 8)));
    } else if (command.rfind("+CPBW=", 0) == 0) {
        int quotes = 0;
        for (std::size_t i = 6; i < command.size(); ++i) {
            const auto c = static_cast<unsigned char>(command[i]);
            QV_FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
            if (c == '"') {
                ++quotes;
            } else if (quotes == 1) {
                // Dial characters; "+" only as the international prefix.
                QV_FUZZ_CHECK((c >= '0' && c <= '9') || std::string_view("*#pw,").find(static_cast<char>(c)) !=
                                                           std::string_view::npos ||
                              (c == '+' && command[i - 1] == '"'));
            } else if (quotes % 2 == 0) {
                QV_FUZZ_CHECK((c >= '0' && c <= '9') || c == ',');
            }
        }
        QV_FUZZ_CHECK(quotes == 0 || quotes == 4);
    } else if (command.rfind("+CPBR=", 0) == 0) {
        for (std::size_t i = 6; i < command.size(); ++i)
            QV_FUZZ_CHECK(command[i] == '?' || command[i] == ',' || (command[i] >= '0' && command[i] <= '9'));
    }
}

void CheckFiles(const qv::VOrvModemPerifRecord_SIM& record) {
    for (const auto& f : record.Files()) {
        QV_FUZZ_CHECK(!f->GetDescription().empty());
        const auto* ef = dynamic_cast<const qv::VOrvSIMfileE*>(f.get());
        if (!ef) continue;
        QV_FUZZ_CHECK(ef->ReadLength() >= 0 && static_cast<std::size_t>(ef->ReadLength()) <= ef->Contents().size());
        QV_FUZZ_CHECK(ef->FileSize() >= 0 && ef->RecordLength() >= 0);
        QV_FUZZ_CHECK(!ef->IsComplete() || ef->ReadFromStart() == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    qv::test::ModemRig<qv::VOrvModem> rig;
    auto& card = rig.Attach(std::make_unique<qv::sim::GsmModemPersona>()).options().card;
    auto& modem = *rig.modem;
    auto& record = modem.SIM();
    auto& book = modem.Phonebook();
    const std::uint8_t setup = in.Byte();
    if (setup & 1) book.Options.Include(qv::vsmpPh_work);
    if (setup & 2) book.WantedStorage = std::string(in.Piece());
    modem.SetActivity(qv::VOrvDECTModemActivity_Active);
    modem.Restart();

    // Every "+CRSM" read the handler builds asks for 1 to 255 bytes of a
    // file it knows the structure of. While the card answers as itself and
    // only time passes, an entry is written at most twice (once more alone
    // when another command's error dropped it): the phone took it, or
    // refused it and the wish is given up.
    bool typing = false;
    std::map<std::string, int> writesWhileQuiet;
    auto countWrite = [&](const std::string& command) {
        if (command.rfind("+CPBW=", 0) != 0 || command == "+CPBW=?" || !card.faults.empty()) return;
        QV_FUZZ_CHECK(++writesWhileQuiet[command] <= 2);
    };
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&](std::string_view bytes) {
        if (!typing && bytes.size() > 3 && bytes.substr(0, 2) == "AT") {
            // The commands of the line, split at ";" outside quotes.
            std::string command;
            bool quoted = false;
            for (const char c : bytes.substr(2)) {
                if (c == '"') quoted = !quoted;
                if ((c != ';' && c != '\r') || quoted) {
                    command += c;
                    continue;
                }
                CheckPhonebookCommand(command);
                countWrite(command);
                command.clear();
            }
            // A quote left open swallowed the end of the line.
            if (!command.empty()) CheckPhonebookCommand(command);
        }
        for (std::size_t at = bytes.find("+CRSM="); !typing && at != std::string_view::npos;
             at = bytes.find("+CRSM=", at + 1)) {
            const std::string_view command = bytes.substr(at, bytes.find_first_of(";\r", at) - at);
            const int code = CrsmItem(command, 0);
            const int id = CrsmItem(command, 1);
            const auto* ef = id > 0 && id <= 0xFFFF ? dynamic_cast<const qv::VOrvSIMfileE*>(
                                                           record.FindFile(static_cast<std::uint16_t>(id)))
                                                     : nullptr;
            if (code == 176) {
                QV_FUZZ_CHECK(ef && ef->Structure() == qv::vsfsTransparent);
                const int p3 = CrsmItem(command, 4);
                QV_FUZZ_CHECK(p3 >= 1 && p3 <= 255);
                QV_FUZZ_CHECK(CrsmItem(command, 2) * 256 + CrsmItem(command, 3) + p3 <= ef->FileSize());
            } else if (code == 178) {
                QV_FUZZ_CHECK(ef && ef->RecordLength() > 0);
                QV_FUZZ_CHECK(CrsmItem(command, 2) <= 255 && CrsmItem(command, 3) == 4);
                QV_FUZZ_CHECK(CrsmItem(command, 4) == ef->RecordLength() && ef->RecordLength() <= 255);
            } else {
                QV_FUZZ_CHECK(code == 242 && CrsmItem(command, 2) == -1);
            }
        }
        if (forward) forward(bytes);
    };

    auto fileAt = [&](std::uint8_t k) -> qv::VOrvSIMfile& {
        return *record.Files()[k % record.Files().size()];
    };
    while (!in.Empty()) {
        const std::uint8_t op = in.Byte() % 11;
        if (op != 4) writesWhileQuiet.clear();
        switch (op) {
        case 0: {
            auto& f = fileAt(in.Byte());
            f.SetStatus(std::string(in.Piece()));
            break;
        }
        case 1: {
            auto* ef = dynamic_cast<qv::VOrvSIMfileE*>(&fileAt(in.Byte()));
            const int offset = in.Byte() << 8 | in.Byte();
            const std::string text(in.Piece());
            if (ef) ef->StoreContents(rig.Now(), offset, text);
            break;
        }
        case 2: {
            auto& f = fileAt(in.Byte());
            auto* ef = dynamic_cast<qv::VOrvSIMfileE*>(&f);
            if (!in.Bool() || !ef)
                f.RequestStatus();
            else
                ef->RequestContents();
            break;
        }
        case 3: {
            const int m = in.Byte() % 5;
            const std::string line = "+CRSM: " + std::string(in.Piece());
            static constexpr CardFault::Kind kKinds[] = {CardFault::Kind::Lines, CardFault::Kind::Lines,
                                                         CardFault::Kind::Error, CardFault::Kind::SimBusy,
                                                         CardFault::Kind::Silent};
            std::erase_if(card.faults, [](const CardFault& f) { return f.command == "+CRSM"; });
            if (m > 0) card.faults.push_back({"+CRSM", kKinds[m], -1, {line}});
            break;
        }
        case 4:
            rig.Run(10u * in.Byte());
            break;
        case 5:
            rig.Deliver("+CRSM: " + std::string(in.Piece()) + "\r\n");
            break;
        case 6:
            typing = true;
            modem.SendRawLine(rig.Now(), "AT+CRSM" + std::string(in.Piece()));
            typing = false;
            break;
        case 8:
            rig.Deliver("+CPB" + std::string(in.Piece()) + "\r\n");
            break;
        case 9: {
            const int m = in.Byte() % 3;
            const std::string line = "+CPB" + std::string(in.Piece());
            std::erase_if(card.faults, [](const CardFault& f) { return f.command == "+CPB"; });
            if (m > 0) card.faults.push_back({"+CPB", m == 1 ? CardFault::Kind::Lines : CardFault::Kind::Error, -1, {line}});
            break;
        }
        case 10: {
            const int index = in.Byte() % 8 + 1;
            const bool number = !in.Bool();
            const std::string wish(in.Piece());
            auto* current = book.CurrentStorage();
            if (!current) break;
            auto& entry = current->FindOrAddRecord(index);
            if (number)
                entry.SetWantedNumber(wish);
            else
                entry.SetWantedText(wish);
            break;
        }
        case 7: {
            const std::uint8_t x = in.Byte();
            switch (x % 4) {
            case 0: modem.Restart(); break;
            case 1: record.SetScanPosition(x * 16); break;
            case 2: {
                static constexpr std::string_view kFinals[] = {"OK\r\n", "ERROR\r\n", "+CME ERROR: SIM BUSY\r\n",
                                                               "+CME ERROR: 3\r\n"};
                rig.Deliver(kFinals[(x >> 2) % 4]);
                break;
            }
            default: card.access = qv::sim::SimAccess::Uicc; break;
            }
            break;
        }
        default: break;
        }
        CheckFiles(record);
        for (const auto& st : book.Storages()) QV_FUZZ_CHECK(qv::IsPhonebookStorageName(st->Name()));
    }
    rig.Run(1000);
    CheckFiles(record);
    return 0;
}

// qvsim: the test suite's device simulator as a small program, for trying
// QV Init without a device. It plays a device of a chosen generation,
// identification and version on a pseudo-terminal (or, with --modem, a GSM
// modem whose data calls reach that device), links the terminal to a fixed
// path that the program opens as its port, and keeps the device's memory in
// a file: loaded at start (an erased memory when the file is missing) and
// saved whenever it changed and at exit. Test tooling only.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/qv_monitoring.h"
#include "platform/atomic_file.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gen4_device.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

using qv::sim::Memory;

// The command-line settings. An unset id or version keeps the persona's own value, and counts left
// at zero add no fault.
struct Options {
    int generation = 3;
    std::optional<std::uint32_t> id;
    std::optional<std::uint16_t> version;
    std::string link;
    std::string memoryFile;
    // A generation-4 device's password: by default the one a new station of
    // the program offers, so that a first login succeeds.
    std::string password = "8619";
    // A count above zero names the Nth buffer sum or commit to spoil; zero or less adds none.
    int sumFault = 0;
    int commitFault = 0;
    // Generation 2: the Nth block reply (with allReplies the Nth reply of
    // any kind) comes lateMs late, is lost, or comes twice, and unless only
    // once each Nth after it too.
    struct ReplyFault {
        // Zero means no such fault was asked for; ParseReplyFault only stores 1 to 65535.
        long nth = 0;
        // Set to false by a once: prefix, so that only the Nth reply is hit.
        bool every = true;
    };
    ReplyFault late, lost, doubled;
    // The delay for --late-reply, taken from its :MS part and capped at 60000.
    long lateMs = 1200;
    bool allReplies = false;
    bool fromTransfer = false;
    bool silent = false;
    bool trace = false;
    // Generation 2: a block whose writes are acknowledged and not kept.
    std::optional<int> unwritable;
    // Generation 2: a block that answers other bytes at every read.
    std::optional<int> noisy;
    // The GSM modem in front of the device.
    bool modem = false;
    // Filled from the modem options; main later adds the device factory and the memory.
    qv::sim::GsmModemOptions gsm;
};

const char kUsage[] =
    "usage: qvsim [--gen 2|3|4] [--id HEX] [--version MAJOR.MINOR] [--link PATH]\n"
    "             [--memory FILE] [--password TEXT] [--sum-fault N] [--commit-fault N]\n"
    "             [--late-reply [once:]N[:MS]] [--lost-reply [once:]N] [--double-reply [once:]N]\n"
    "             [--all-replies] [--from-transfer] [--silent] [--trace] [--unwritable ADDR]\n"
    "             [--noisy ADDR]\n"
    "       qvsim --modem [the options above] [--connect-delay MS] [--bearer BAUD]\n"
    "             [--call-fault busy|no-carrier|no-answer|no-dialtone|error|cme-error|silent]\n"
    "             [--drop-after N] [--vanish-after N] [--pin CODE] [--no-network]\n"
    "Plays a device on a pseudo-terminal linked to PATH (default $XDG_RUNTIME_DIR/qvsim-tty,\n"
    "else /tmp/qvsim-tty-$UID) until interrupted. --memory keeps its 2048-byte memory in FILE.\n"
    "--sum-fault N and --commit-fault N (generations 3 and 4) spoil the Nth buffer sum or commit;\n"
    "--late-reply N[:MS] (generation 2) sends every Nth reply to a block read, and every Nth to a\n"
    "block write, MS milliseconds late (default 1200); with once: only the Nth of each;\n"
    "--lost-reply N never sends them, --double-reply N sends them twice, the copy right behind;\n"
    "--all-replies counts every reply for these (Hello, version, parameters and the reset too);\n"
    "--from-transfer counts them from the first block request on (not the connection's);\n"
    "--silent stops answering after the connection (generations 3 and 4) or after the detection (2).\n"
    "--unwritable ADDR (generation 2) acknowledges every write of the 8 bytes from hexadecimal ADDR\n"
    "but keeps its old bytes there, as a memory cell that cannot be written.\n"
    "--noisy ADDR (generation 2) answers other bytes at every read of the 8 bytes from ADDR,\n"
    "as a failing memory cell.\n"
    "--password TEXT is the login password of generation 4 (default 8619, the password a new\n"
    "station of QV Init starts with).\n"
    "A device of generation 3 or 4 reports eleven inputs and eight outputs to the monitoring\n"
    "window, all off. SIGUSR1 (kill -USR1 PID) changes its first input: on, at the next signal\n"
    "off again. A pulse asked of an output lasts a second.\n"
    "--modem puts a GSM modem on the terminal: a data call to any number reaches the device.\n"
    "  --connect-delay MS   the dial connects after MS milliseconds (default 0)\n"
    "  --bearer BAUD        the call's data pass at BAUD bits per second (default at once)\n"
    "  --call-fault KIND    the dial fails with that result, or never ends (silent)\n"
    "  --drop-after N       the far end hangs up once N data bytes reached the device\n"
    "  --vanish-after N     the modem falls silent for good once N data bytes reached the device\n"
    "  --pin CODE           the SIM wants this PIN\n"
    "  --no-network         the modem searches for a network for ever\n";

bool ParseCallFault(const std::string& text, qv::sim::DialFault& fault) {
    using F = qv::sim::DialFault;
    // Maps each --call-fault word to its dial fault. An unknown word leaves fault unchanged and
    // returns false.
    static const std::pair<const char*, F> kFaults[] = {
        {"busy", F::Busy},        {"no-carrier", F::NoCarrier}, {"no-answer", F::NoAnswer},
        {"no-dialtone", F::NoDialtone}, {"error", F::Error},     {"cme-error", F::CmeError},
        {"silent", F::Silent},
    };
    for (const auto& [name, value] : kFaults) {
        if (text != name) continue;
        fault = value;
        return true;
    }
    return false;
}

// A count of bytes or milliseconds: decimal digits only.
bool ParseCount(const std::string& text, long& value) {
    char* end = nullptr;
    // errno is cleared first so that an out-of-range value can be told apart by ERANGE.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Rejects empty text, trailing characters, overflow and a leading sign, because strtol would
    // accept '+5' or '-0'.
    if (text.empty() || *end || errno != 0 || v < 0 || text[0] == '-' || text[0] == '+') return false;
    value = v;
    return true;
}

std::string DefaultLink() {
    // The runtime folder is used only when it is an absolute path; otherwise the name is per user,
    // such as /tmp/qvsim-tty-1000 for uid 1000.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/qvsim-tty";
    return "/tmp/qvsim-tty-" + std::to_string(::getuid());
}

// [once:]N, and with `ms` an optional :MS after it (handed back as text).
bool ParseReplyFault(std::string v, Options::ReplyFault& fault, std::string* ms) {
    constexpr std::string_view kOnce = "once:";
    // For example, 'once:3:500' gives every false, nth 3 and ms '500'.
    fault.every = !v.starts_with(kOnce);
    if (!fault.every) v.erase(0, kOnce.size());
    const std::size_t colon = v.find(':');
    // Without a colon, substr takes the whole text. N must be 1 to 65535.
    if (!ParseCount(v.substr(0, colon), fault.nth) || fault.nth == 0 || fault.nth > 65535) return false;
    if (colon == std::string::npos) return true;
    // A :MS part is allowed only where the caller passes ms, and it must not be empty.
    if (!ms) return false;
    *ms = v.substr(colon + 1);
    return !ms->empty();
}

bool ParseVersion(const std::string& text, std::uint16_t& version) {
    unsigned major = 0, minor = 0;
    char dot = 0;
    // The %c takes the separator between the numbers, and it must be a dot; '2.10' gives 0x020A.
    if (std::sscanf(text.c_str(), "%u%c%u", &major, &dot, &minor) != 3 || dot != '.' || major > 255 || minor > 255)
        return false;
    version = static_cast<std::uint16_t>(major << 8 | minor);
    return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and skips it. When none is left, the
        // option matches no branch and ends in the final else, failing the parse.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        char* end = nullptr;
        if (arg == "--gen" && value(v)) {
            // atoi gives 0 for non-numeric text, which the range check rejects.
            o.generation = std::atoi(v.c_str());
            if (o.generation < 2 || o.generation > 4) return false;
        } else if (arg == "--id" && value(v)) {
            const unsigned long id = std::strtoul(v.c_str(), &end, 16);
            // An id has at most 24 bits, so 'FFFFFF' is the largest accepted.
            if (v.empty() || *end || id > 0xFFFFFF) return false;
            o.id = static_cast<std::uint32_t>(id);
        } else if (arg == "--version" && value(v)) {
            std::uint16_t version = 0;
            if (!ParseVersion(v, version)) return false;
            o.version = version;
        } else if (arg == "--link" && value(v)) {
            o.link = v;
        } else if (arg == "--memory" && value(v)) {
            o.memoryFile = v;
        } else if (arg == "--password" && value(v)) {
            o.password = v;
        } else if (arg == "--sum-fault" && value(v)) {
            o.sumFault = std::atoi(v.c_str());
        } else if (arg == "--commit-fault" && value(v)) {
            o.commitFault = std::atoi(v.c_str());
        } else if (arg == "--late-reply" && value(v)) {
            std::string ms;
            if (!ParseReplyFault(v, o.late, &ms)) return false;
            // The :MS part is optional; when given, it must be a count no greater than 60000.
            if (!ms.empty() && (!ParseCount(ms, o.lateMs) || o.lateMs > 60000)) return false;
        } else if (arg == "--lost-reply" && value(v)) {
            if (!ParseReplyFault(v, o.lost, nullptr)) return false;
        } else if (arg == "--double-reply" && value(v)) {
            if (!ParseReplyFault(v, o.doubled, nullptr)) return false;
        } else if (arg == "--all-replies") {
            o.allReplies = true;
        } else if (arg == "--from-transfer") {
            o.fromTransfer = true;
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--unwritable" && value(v)) {
            const unsigned long address = std::strtoul(v.c_str(), &end, 16);
            // The 8-byte block must lie wholly inside the device memory: with 2048 bytes, 7F8 is
            // the last accepted address.
            if (v.empty() || *end || address + 8 > qv::sim::kMemorySize) return false;
            o.unwritable = static_cast<int>(address);
        } else if (arg == "--noisy" && value(v)) {
            const unsigned long address = std::strtoul(v.c_str(), &end, 16);
            if (v.empty() || *end || address + 8 > qv::sim::kMemorySize) return false;
            o.noisy = static_cast<int>(address);
        } else if (arg == "--modem") {
            o.modem = true;
        } else if (arg == "--connect-delay" && value(v)) {
            long ms = 0;
            if (!ParseCount(v, ms)) return false;
            o.gsm.connectDelayMs = static_cast<double>(ms);
        } else if (arg == "--bearer" && value(v)) {
            long baud = 0;
            // One rate sets both the bearer speed and the connect rate.
            if (!ParseCount(v, baud) || baud == 0 || baud > 1000000) return false;
            o.gsm.bearerBaud = static_cast<int>(baud);
            o.gsm.connectRate = static_cast<int>(baud);
        } else if (arg == "--call-fault" && value(v)) {
            if (!ParseCallFault(v, o.gsm.dialFault)) return false;
        } else if (arg == "--drop-after" && value(v)) {
            if (!ParseCount(v, o.gsm.dropAfterBytes)) return false;
        } else if (arg == "--vanish-after" && value(v)) {
            if (!ParseCount(v, o.gsm.vanishAfterBytes)) return false;
        } else if (arg == "--pin" && value(v)) {
            if (v.empty()) return false;
            o.gsm.pin = v;
        } else if (arg == "--no-network") {
            o.gsm.network = false;
        } else {
            return false;
        }
    }
    if (o.link.empty()) o.link = DefaultLink();
    const bool replyFaults = o.late.nth > 0 || o.lost.nth > 0 || o.doubled.nth > 0;
    // The generation-2-only options are refused for generations 3 and 4 and behind the modem.
    if ((replyFaults || o.allReplies || o.fromTransfer || o.unwritable || o.noisy) && (o.generation != 2 || o.modem))
        return false;
    return true;
}

std::unique_ptr<qv::sim::Persona> MakePersona(const Options& o) {
    // Generation 2 gets its own options; the sum, commit, silent and monitoring settings are not
    // applied to it.
    if (o.generation == 2) {
        qv::sim::Gen2Options g;
        if (o.id) g.device_id = *o.id;
        if (o.version) g.version = *o.version;
        if (o.unwritable) g.unwritableBlock = *o.unwritable;
        if (o.noisy) g.noisyBlock = *o.noisy;
        return std::make_unique<qv::sim::Gen2Persona>(g);
    }
    // Setup shared by generations 3 and 4. Gen4DeviceOptions is passed to the same lambda, so it
    // has to bind to a Gen3DeviceOptions reference.
    auto faults = [&](qv::sim::Gen3DeviceOptions& g) {
        if (o.id) g.device_id = *o.id;
        if (o.version) g.version = *o.version;
        if (o.sumFault > 0) g.wrong_buffer_sum.insert(o.sumFault);
        if (o.commitFault > 0) g.commit_error.insert(o.commitFault);
        g.silent_after_connect = o.silent;
        // Eleven inputs and eight outputs for the monitoring window, all off;
        // an output switched there stays switched, SIGUSR1 changes input 1.
        const auto block = qv::BuiltInMonInfoBlock();
        g.mon_info.assign(block.begin(), block.end());
        // The 11 entries keyed under 1 and the 8 under 0 match the eleven inputs and eight outputs
        // named above, each starting as {0}.
        for (int i = 0; i < 11; ++i) g.values[{1, i}] = {0};
        for (int i = 0; i < 8; ++i) g.values[{0, i}] = {0};
    };
    if (o.generation == 3) {
        qv::sim::Gen3DeviceOptions g;
        faults(g);
        return std::make_unique<qv::sim::Gen3DevicePersona>(g);
    }
    qv::sim::Gen4DeviceOptions g;
    faults(g);
    g.password = o.password;
    return std::make_unique<qv::sim::Gen4DevicePersona>(g);
}

// The memory file: exactly 2048 bytes, or missing (an erased memory).
bool LoadMemory(const std::string& file, Memory& memory) {
    // Starts from an all-0xFF memory, so no --memory option or a missing file leaves the memory
    // erased.
    memory.fill(0xFF);
    if (file.empty()) return true;
    std::ifstream in(file, std::ios::binary);
    // Only a missing file counts as success; any other failure to open fails the load.
    if (!in) return errno == ENOENT;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != memory.size()) {
        std::cerr << "qvsim: " << file << " holds " << bytes.size() << " bytes, not " << memory.size() << "\n";
        return false;
    }
    std::memcpy(memory.data(), bytes.data(), memory.size());
    return true;
}

bool SaveMemory(const std::string& file, const Memory& memory) {
    if (file.empty()) return true;
    qv::AtomicFileWriter writer(file);
    // A newly created file is readable and writable by its owner only.
    writer.SetNewFileMode(0600);
    const bool ok = writer.Open() &&
                    writer.Write({reinterpret_cast<const char*>(memory.data()), memory.size()}) && writer.Commit();
    if (!ok) std::cerr << "qvsim: cannot save " << file << ": " << std::strerror(errno) << "\n";
    return ok;
}

// Points `link` at the terminal; an existing symbolic link is replaced, any
// other file is left alone.
bool MakeLink(const std::string& target, const std::string& link) {
    struct stat st {};
    // lstat examines the link itself, not what it points to, so a dangling old link is still found
    // and replaced.
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::cerr << "qvsim: " << link << " exists and is not a symbolic link\n";
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::cerr << "qvsim: cannot link " << link << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

// SIGUSR1: the device's first input changes, as a contact at a real device
// would. Behind the modem the device is there once a call has reached it.
void ChangeInput(qv::sim::DeviceSimulator& simulator, const Options& o) {
    // WithPersona hands back the callback's result; an empty optional means no input could be
    // changed.
    std::optional<bool> on = simulator.WithPersona<qv::sim::Persona>([&](qv::sim::Persona& persona) {
        qv::sim::Persona* device = &persona;
        if (o.modem) {
            // With --modem the top persona is the modem, and its device exists only after a call
            // has reached it.
            qv::sim::DeviceCore* behind = static_cast<qv::sim::GsmModemPersona&>(persona).Device();
            device = behind ? &behind->persona() : nullptr;
        }
        // A persona that is not a Gen3DevicePersona, such as generation 2, gives no input to
        // change.
        auto* monitored = dynamic_cast<qv::sim::Gen3DevicePersona*>(device);
        return monitored ? monitored->ToggleInput(0) : std::nullopt;
    });
    if (on)
        std::cout << "qvsim: input 1 " << (*on ? "on" : "off") << std::endl;
    else
        std::cout << "qvsim: no input to change" << (o.modem ? " before a call reached the device" : "")
                  << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    // --help is checked before parsing, so it is honoured next to any other arguments, even
    // invalid ones.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << kUsage;
            return 0;
        }
    }
    Options options;
    if (!ParseArgs(argc, argv, options)) {
        std::cerr << kUsage;
        // Exits with 2 for bad usage and with 1 for load, link or save failures.
        return 2;
    }
    Memory memory{};
    if (!LoadMemory(options.memoryFile, memory)) {
        std::cerr << "qvsim: cannot load " << options.memoryFile << "\n";
        return 1;
    }

    // SIGINT, SIGTERM and SIGHUP end the run, SIGUSR1 changes an input; they
    // are taken by sigtimedwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, SIGUSR1);
    // Blocked before the simulator starts. Threads created after this inherit the mask, so the
    // signals stay pending for sigtimedwait instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<qv::sim::DeviceSimulator> made;
    if (options.modem) {
        // The device answers behind the modem's calls, with the memory of the
        // file; a generation-2 device without its silence at once.
        options.gsm.deviceMemory = memory;
        // The factory captures a copy of the options, so each call builds a new device persona
        // from them.
        options.gsm.device = [options] { return MakePersona(options); };
        made = std::make_unique<qv::sim::DeviceSimulator>(std::make_unique<qv::sim::GsmModemPersona>(options.gsm));
    } else {
        made = std::make_unique<qv::sim::DeviceSimulator>(MakePersona(options));
        // Without the modem the memory goes straight into the simulator; behind the modem it
        // travels in the GSM options.
        made->SetMemory(memory);
    }
    qv::sim::DeviceSimulator& simulator = *made;
    simulator.SetTrace(options.trace);
    // Generation 2: the detection's Hello is answered, the connection's first is not.
    if (options.silent && options.generation == 2 && !options.modem)
        simulator.AddFault({qv::sim::Fault::Kind::GoSilent, 2, qv::sim::Gen2Persona::kHello});
    using Kind = qv::sim::Fault::Kind;
    for (const auto& [fault, kind] : {std::pair{options.late, Kind::Delay}, {options.lost, Kind::Drop},
                                      {options.doubled, Kind::Double}}) {
        // An nth of zero means that option was not given.
        if (fault.nth == 0) continue;
        const int nth = static_cast<int>(fault.nth);
        // The repeat period is N, or 0 with once:. The late delay and the counting options are
        // passed to every kind, though only Delay uses the delay.
        for (const qv::sim::Fault& f : qv::sim::Gen2ReplyFaults(kind, nth, fault.every ? nth : 0,
                                                               static_cast<int>(options.lateMs), options.allReplies,
                                                               options.fromTransfer))
            simulator.AddFault(f);
    }
    // The device's memory as it is now: behind the modem, once a call made it.
    auto deviceMemory = [&]() -> Memory {
        // Without the modem the simulator holds the memory. Behind it, the loaded memory stands
        // until a call has created the device.
        if (!options.modem) return simulator.GetMemory();
        return simulator.WithPersona<qv::sim::GsmModemPersona>([&](qv::sim::GsmModemPersona& modem) {
            return modem.Device() ? modem.Device()->memory() : memory;
        });
    };
    if (!MakeLink(simulator.SlavePath(), options.link)) return 1;
    simulator.Start();
    std::cout << "qvsim: generation " << options.generation << " device" << (options.modem ? " behind a GSM modem" : "")
              << " on " << options.link << " (" << simulator.SlavePath() << ")" << std::endl;

    // A 200 ms poll, so memory changes are saved at most about that long after they happen, even
    // when no signal comes.
    const timespec poll{0, 200 * 1000 * 1000};
    for (;;) {
        // Returns -1 on timeout, so the memory check below runs on every turn.
        const int signal = ::sigtimedwait(&signals, nullptr, &poll);
        const Memory now = deviceMemory();
        // Saves only on a change. A failed save is reported, and it is tried again at the next
        // change or at exit.
        if (now != memory) {
            memory = now;
            SaveMemory(options.memoryFile, memory);
        }
        if (signal == SIGUSR1)
            ChangeInput(simulator, options);
        else if (signal > 0)
            break;
    }
    simulator.Stop();
    // Read again after Stop so that changes made since the last poll are saved.
    memory = deviceMemory();
    const bool saved = SaveMemory(options.memoryFile, memory);
    struct stat st {};
    // The link is removed only while it is still a symbolic link, so a file put in its place is
    // left alone.
    if (::lstat(options.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(options.link.c_str());
    return saved ? 0 : 1;
}

// The program's command line, its arguments cut at the input's zero bytes.
// Every argument is read once, in order, as a switch or as a file; a
// switch's value is exactly what follows its "=", and what the run does
// follows from them alone.
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "fuzz/fuzz_util.h"

namespace {

// Compares case-insensitively by raising only ASCII lowercase letters of the text, so it matches
// only a prefix written in upper case, as every entry of kSwitches is.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    std::vector<std::string> arguments;
    while (!in.Empty()) arguments.emplace_back(in.Piece());

    const qv::TCommandLine line = qv::ParseCommandLine(arguments);
    QV_FUZZ_CHECK(line.Raw == arguments);
    QV_FUZZ_CHECK(line.Items.size() == arguments.size());
    // The first matching prefix wins, and an argument matching none is a file whose value is the
    // whole argument.
    static const std::pair<const char*, qv::TArgKind> kSwitches[] = {{"/PORT=", qv::TArgKind::Port},
                                                                      {"/WRITE=", qv::TArgKind::Write},
                                                                      {"/READ=", qv::TArgKind::Read},
                                                                      {"/PHONE=", qv::TArgKind::Phone}};
    std::vector<std::string> files, ports;
    bool unattended = false;
    const std::string* phone = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        qv::TArgKind kind = qv::TArgKind::File;
        std::string value = a;
        for (const auto& [prefix, k] : kSwitches) {
            if (StartsNoCase(a, prefix)) {
                kind = k;
                // The value is the rest after the prefix: "/port=COM1" gives "COM1", and "/PORT="
                // gives an empty value.
                value = a.substr(std::string_view(prefix).size());
                break;
            }
        }
        QV_FUZZ_CHECK(line.Items[i].Kind == kind);
        QV_FUZZ_CHECK(line.Items[i].Value == value);
        if (kind == qv::TArgKind::File) files.push_back(value);
        if (kind == qv::TArgKind::Port) ports.push_back(value);
        // Any /WRITE= or /READ= argument makes the run unattended.
        if (kind == qv::TArgKind::Write || kind == qv::TArgKind::Read) unattended = true;
        // Only the first /PHONE= argument counts as the phone; a later one is checked only as an
        // item.
        if (kind == qv::TArgKind::Phone && !phone) phone = &line.Items[i].Value;
    }
    QV_FUZZ_CHECK(line.Files() == files);
    QV_FUZZ_CHECK(line.Ports() == ports);
    QV_FUZZ_CHECK(line.Unattended() == unattended);
    // Phone() must be empty exactly when no phone switch appeared, and otherwise equal that first
    // value.
    QV_FUZZ_CHECK(line.Phone().has_value() == (phone != nullptr));
    if (phone) QV_FUZZ_CHECK(*line.Phone() == *phone);
    return 0;
}

// Hexadecimal texts, the terminal's hexadecimal input and the quoted form in
// which language files keep their values: read as given, and every byte
// string written in these forms reads back unchanged.
#include <string>

#include "core/hex_text.h"
#include "fuzz/fuzz_util.h"

namespace {

std::string WithoutControls(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 32 || c == '\r' || c == '\n') out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool error = false;
    (void)qv::HexToBinEx(text, error);
    (void)qv::HexTextToBin(text);
    (void)qv::UnquoteString(text);
    const std::string trimmed = qv::TrimControls(text);
    QV_FUZZ_CHECK(qv::TrimControls(trimmed) == trimmed);

    QV_FUZZ_CHECK(qv::HexToBinEx(qv::BinToHex(text), error) == text && !error);
    QV_FUZZ_CHECK(qv::HexTextToBin(qv::BinToHexSpaced(text)) == text);
    QV_FUZZ_CHECK(qv::UnquoteString(qv::QuoteStringEx(text, true)) == text);
    QV_FUZZ_CHECK(qv::UnquoteString(qv::QuoteString(text)) == WithoutControls(text));
    return 0;
}

// Phone numbers with their type of address as modems report them, the
// semi-octet forms the device memory keeps them in, BCD bytes and log times.
// What a number reads as, written and read again, is the same number; a
// stored form shown as text and stored again shows the same text; a log time
// shown and entered again shows the same; a number as typed is taken whole
// or not at all.
#include <string>
#include <vector>

#include "core/phone_chars.h"
#include "fuzz/fuzz_util.h"
#include "settings/codecs.h"

namespace {

// The digits a stored number's text holds (the encoder keeps 20).
std::size_t Digits(std::string_view text) {
    const std::string_view number = text.substr(0, text.find(','));
    return number.size() - (number.starts_with('+') ? 1 : 0);
}

// A text that encodes without error decodes back to itself, except where
// the forms cannot say the same:
// - a '?' shows a digit 15, which has no character; one in front encodes
//   nothing;
// - the encoder takes 20 digits and ignores what follows, a type among it.
// (A digit 12 shows as "p" wherever it stands: only the type makes "+".)
bool Encodable(std::string_view shown, bool error) {
    const bool typed = shown.find(',') != std::string_view::npos;
    return !error && !shown.starts_with('?') && Digits(shown) <= (typed ? 19 : 20);
}

void CheckStoredForm(const std::vector<std::uint8_t>& stored) {
    const std::string shown = qv::DecodePhoneSemiOctets(stored);
    bool error = false;
    const std::vector<std::uint8_t> again = qv::EncodePhoneSemiOctets(shown, error);
    if (Encodable(shown, error)) QV_FUZZ_CHECK(qv::DecodePhoneSemiOctets(again) == shown);
    const std::string inverted = qv::DecodePhoneSemiOctetsInverted(stored);
    const std::vector<std::uint8_t> invertedAgain = qv::EncodePhoneSemiOctetsInverted(inverted, error);
    if (Encodable(inverted, error)) QV_FUZZ_CHECK(qv::DecodePhoneSemiOctetsInverted(invertedAgain) == inverted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::uint8_t bcd = in.Byte();
    const std::uint16_t logTime = static_cast<std::uint16_t>(in.Word32());
    const std::string_view hours = in.Piece(), minutes = in.Piece(), seconds = in.Piece();
    const std::string_view text = in.Rest();

    // A number and its type as AT commands carry them, quotes inside included.
    std::string number;
    std::uint8_t type = 0;
    if (qv::ParsePhoneWithType(text, number, type) && !number.empty()) {
        std::string again;
        std::uint8_t againType = 0;
        QV_FUZZ_CHECK(qv::ParsePhoneWithType(qv::FormatPhoneWithType(number, type), again, againType));
        QV_FUZZ_CHECK(again == number);
        QV_FUZZ_CHECK(againType == (type == 0 ? 129 : type));
    }

    // The text as an edit field gives it, and as stored bytes.
    bool error = false;
    CheckStoredForm(qv::EncodePhoneSemiOctets(text, error));
    CheckStoredForm(std::vector<std::uint8_t>(text.begin(), text.end()));

    // A number as people type it is taken whole or not at all: without its
    // separators it is the same once more, and taken without error, the text
    // it then shows is taken as the same bytes.
    const std::string typed = qv::TypedPhoneNumber(text);
    QV_FUZZ_CHECK(qv::TypedPhoneNumber(typed) == typed);
    const std::vector<std::uint8_t> taken = qv::EncodeTypedPhone(text, error);
    if (!error && !taken.empty()) {
        const std::string shown = qv::DecodePhoneSemiOctets(taken);
        bool again = false;
        if (Encodable(shown, false)) QV_FUZZ_CHECK(qv::EncodeTypedPhone(shown, again) == taken && !again);
    }

    QV_FUZZ_CHECK(qv::BcdToInt(qv::IntToBcd(bcd % 100)) == bcd % 100);
    if ((bcd & 0x0F) <= 9 && (bcd >> 4) <= 9) QV_FUZZ_CHECK(qv::IntToBcd(qv::BcdToInt(bcd)) == bcd);

    // A log time as shown, entered again, shows the same. (A stored word may
    // hold more digits than the encoder keeps: that text is entered once
    // first.)
    const qv::TLogTimeTexts stored = qv::DecodeLogTime(logTime);
    const std::uint16_t entered = qv::EncodeLogTime(stored.Hours, stored.Minutes, stored.Seconds, error);
    if (!error) {
        const qv::TLogTimeTexts shown = qv::DecodeLogTime(entered);
        const std::uint16_t again = qv::EncodeLogTime(shown.Hours, shown.Minutes, shown.Seconds, error);
        QV_FUZZ_CHECK(!error);
        const qv::TLogTimeTexts reshown = qv::DecodeLogTime(again);
        QV_FUZZ_CHECK(reshown.Hours == shown.Hours && reshown.Minutes == shown.Minutes &&
                      reshown.Seconds == shown.Seconds);
    }
    (void)qv::EncodeLogTime(hours, minutes, seconds, error);
    return 0;
}

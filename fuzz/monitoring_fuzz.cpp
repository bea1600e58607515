// A device's monitoring information block and the values its poll replies
// carry: the block builds its items, each value reads its bytes from a reply
// and renders its text. A text is never wider than its template allows: the
// device names no width beyond the bound.
#include <cmath>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/value_text.h"
#include "fuzz/fuzz_util.h"
#include "link/qv_monitoring.h"

namespace {

// "%(1)" standing as a placeholder: "%%" is a percent sign, so "%%(1)" is text.
bool HasPlaceholder(std::string_view templ) {
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '%') continue;
        if (templ.substr(i, 2) == "%%") {
            ++i;
            continue;
        }
        if (templ.substr(i, 4) == "%(1)") return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::size_t blockLength = std::size_t{in.Byte()} << 8 | in.Byte();
    const std::string_view blockText = in.Take(blockLength);
    const std::vector<std::uint8_t> block(blockText.begin(), blockText.end());
    const std::string_view wordText = in.Piece();
    const std::string_view replyText = in.Rest();
    const std::vector<std::uint8_t> reply(replyText.begin(), replyText.end());

    const qv::TMonInfoParse parse =
        qv::ParseMonInfo(block, qv::MonInfoSumText(block, static_cast<std::uint32_t>(block.size())));
    std::size_t pos = 0;
    std::string text;
    for (const auto& item : parse.Items) {
        for (qv::TQvUniversal_Monitoring* dependant : item->Dependants) (void)dependant;
        qv::TQvUniversal_Monitoring_Value_Qv3* value = item->Value3();
        if (!value) continue;
        if (pos < reply.size()) value->Update(pos, reply);
        value->GetText(text);
        if (const auto* word = dynamic_cast<const qv::TQvUniversal_Monitoring_Word*>(value)) {
            QV_FUZZ_CHECK(text.size() <= word->Template.size() + qv::kMaxMsgWidth + 16);
        }
        qv::TQvBytes request;
        value->GetRequestBytes(request);
    }

    // The record text of a word on its own, with every raw value class: a
    // template with its placeholder shows the value.
    qv::TQvUniversal_Monitoring_Word word(wordText);
    for (const std::uint16_t raw : {0, 1, 0x7FFF, 0x8000, 0xFFFF}) {
        word.Raw = raw;
        word.GetText(text);
        QV_FUZZ_CHECK(text.size() <= word.Template.size() + qv::kMaxMsgWidth + 16);
        const double scaled = std::nearbyint(word.ScaleValue(raw));
        if (raw != 0x7FFF && raw != 0x8000 && std::fabs(scaled) <= 2147483647.0 && HasPlaceholder(word.Template)) {
            // Zeros may stand between the sign and the digits.
            const std::string value = qv::FixedPointToStr(static_cast<std::int32_t>(scaled), word.Decimals);
            QV_FUZZ_CHECK(text.find(value.substr(value.starts_with('-') ? 1 : 0)) != std::string::npos);
        }
    }
    return 0;
}

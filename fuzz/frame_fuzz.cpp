// Frames received from a device: cutting a buffer into frames, the parameter
// digits, the readers of every reply and the error reply texts. Parameters a
// frame is built from read back from it, and a built frame cuts as one good
// frame.
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "link/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const bool lineClear = in.Bool();
    const std::string_view bytes = in.Rest();

    // Cut the buffer into frames, as a channel node does.
    for (std::string_view buffer = bytes;;) {
        const auto cut = qv::CutFrame(buffer, lineClear);
        if (!cut) break;
        QV_FUZZ_CHECK(cut->length > 0 && static_cast<std::size_t>(cut->length) <= buffer.size());
        QV_FUZZ_CHECK(cut->failed.has_value() == (cut->length >= 3));
        const std::string_view frame = buffer.substr(0, static_cast<std::size_t>(cut->length));
        const std::vector<std::uint8_t> params = qv::DecodeParams(frame);
        QV_FUZZ_CHECK(params.size() == (frame.size() >= 3 ? (frame.size() - 3) / 2 : 0));
        for (std::size_t i = 0; i <= params.size(); ++i) (void)qv::ParamAt(frame, i);
        for (std::size_t pos = 0; pos < frame.size(); pos += 3) {
            (void)qv::DigitsLowFirst(frame, pos, 4);
            (void)qv::CheckedDigitsLowFirst(frame, pos, 8);
            (void)qv::SumDigitsMatch(frame, pos, "04A5");
        }
        (void)qv::ProtocolGeneration(frame);
        (void)qv::DecodeVersionReply(frame);
        (void)qv::IsReply(frame, qv::qvcmd::ReadBlock, 9);
        (void)qv::ErrorReplyText(frame, 3);
        (void)qv::ErrorReplyText(frame, 4);
        (void)qv::ReadLittleEndian(params, 1, 2);
        buffer.remove_prefix(frame.size());
    }

    // The input's bytes as the parameters of a command: they come back.
    const std::vector<std::uint8_t> params(bytes.begin(), bytes.end());
    const std::string built = qv::BuildFrame(qv::CommandPayload(qv::qvcmd::WriteBlock, params));
    QV_FUZZ_CHECK(qv::DecodeParams(built) == params);
    const auto cut = qv::CutFrame(built, false);
    QV_FUZZ_CHECK(cut && static_cast<std::size_t>(cut->length) == built.size() && cut->failed == false);
    return 0;
}

#include "app/modem.h"

#include "link/distributor.h"

namespace qv {

bool IsDialableNumber(std::string_view number) {
    if (number.empty() || number.front() == 'w' || number.front() == 'W') return false;
    for (const char c : number) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && std::string_view("+*#,pPwW").find(c) == std::string_view::npos) return false;
    }
    return true;
}

TDirectLinkModem::TDirectLinkModem() : node_(std::make_unique<VOrvDistributor>("DirectLinkModem")) {
    // The device frames end with a carriage return: each one gets its own
    // terminal line. Whatever the channel tree shows is what the terminal
    // shows (the tree masks what must not be seen).
    auto report = [this](int kind) {
        return [this, kind](VOrvGeneralDistributor*, std::uint32_t time, std::string_view data,
                            VOrvGeneralDistributor*, bool) {
            if (OnComTransferData && !data.empty()) OnComTransferData(this, time, kind, data.back() == '\r', data);
        };
    };
    node_->OnComRecvTransfer = report(0);
    node_->OnComSendTransfer = report(1);
}

TDirectLinkModem::~TDirectLinkModem() = default;

void TDirectLinkModem::SetDistributor(VOrvGeneralDistributor* parent) { node_->SetDistributor(parent); }

}  // namespace qv

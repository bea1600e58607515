// Where the device controller gets its protocol components: the detection
// component, and the component of the protocol generation a detection found.
#pragma once

#include <functional>
#include <string>

#include "link/qv_universal.h"

namespace qv {

// The password of a generation-4 login (method: how the device asks for it).
// The handler leaves `password` empty when there is none.
using TGetPasswordEvent = std::function<void(TQVUniversal* Sender, int method, std::string& password)>;

class IProtocolFactory {
public:
    virtual ~IProtocolFactory() = default;

    virtual TQVUniversalPtr MakeDetect() = 0;
    // The component of generation 2, 3 or 4, or none when the program has
    // no component for it. A generation-4 component asks `onGetPassword`
    // for its login.
    virtual TQVUniversalPtr MakeProtocol(int generation, const TGetPasswordEvent& onGetPassword) = 0;
};

// The program's components. Generation 4 is served by nothing yet.
class TProtocolFactory final : public IProtocolFactory {
public:
    TQVUniversalPtr MakeDetect() override;
    TQVUniversalPtr MakeProtocol(int generation, const TGetPasswordEvent& onGetPassword) override;
};

}  // namespace qv

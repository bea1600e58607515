// Where the device controller gets its protocol components: the detection
// component, and the component of the protocol generation a detection found.
#pragma once

#include <functional>
#include <string>

#include "link/qv7v4.h"
#include "link/qv_universal.h"

namespace qv {

class IProtocolFactory {
public:
    virtual ~IProtocolFactory() = default;

    virtual TQVUniversalPtr MakeDetect() = 0;
    // The component of generation 2, 3 or 4, or none when the program has
    // no component for it. A generation-4 component asks `onGetPassword`
    // for its login.
    virtual TQVUniversalPtr MakeProtocol(int generation, const TQvUniversalGetPassword& onGetPassword) = 0;
};

// The program's components.
class TProtocolFactory final : public IProtocolFactory {
public:
    TQVUniversalPtr MakeDetect() override;
    TQVUniversalPtr MakeProtocol(int generation, const TQvUniversalGetPassword& onGetPassword) override;
};

}  // namespace qv

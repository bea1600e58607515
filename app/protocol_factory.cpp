/*
 * Makes the protocol components: the detection component, and one component for each known
 * protocol generation. Only generation 4 gets the caller's password callback.
 */
#include "app/protocol_factory.h"

#include "link/qv6v2.h"
#include "link/qv6v3.h"
#include "link/qv7v4.h"
#include "link/qv_detect.h"

namespace qv {

TQVUniversalPtr TProtocolFactory::MakeDetect() { return MakeComponent<TQvDetect>(); }

TQVUniversalPtr TProtocolFactory::MakeProtocol(int generation, const TQvUniversalGetPassword& onGetPassword) {
    switch (generation) {
        case 2:
            return MakeComponent<TQV6v2>();
        case 3:
            return MakeComponent<TQV6v3>();
        case 4: {
            auto component = MakeComponent<TQV7v4>();
            component->OnGetPassword = onGetPassword;
            return component;
        }
        // Any other generation gives null, so the caller must check the result.
        default:
            return nullptr;
    }
}

}  // namespace qv

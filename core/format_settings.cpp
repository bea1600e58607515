/*
 * A function-local static, built on first call, is the one shared settings object.
 */
#include "core/format_settings.h"

namespace qv {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

}  // namespace qv

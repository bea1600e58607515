// The records of the GSM modem component whose handlers (OBEX) join the
// component later.
// The component owns them from the start, so that their places in its
// construction, destruction and Assign stay fixed; what each holds comes with
// its handler.
#pragma once

namespace qv {

class VOrvModemPerifRecord_OBEX {};

}  // namespace qv

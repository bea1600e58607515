// The records of the GSM modem component whose handler (SMS) joins the
// component later.
// The component owns them from the start, so that their places in its
// construction, destruction and Assign stay fixed; what each holds comes with
// its handler.
#pragma once

namespace qv {

class VOrvModemPerifRecord_SMSs {};

}  // namespace qv

/*
 * Writes the report sections that the communicator reports share, as HTML lines, each read from an
 * element of the loaded configuration tree. BeginGeneral opens the general table and leaves it
 * open for the device's own rows until EndGeneral closes it; the events, inputs, outputs and
 * phone-book writers each open and close their own blocks. A section element fetched through
 * Required throws EQvError when it is missing. Single values are read with GetNodeText, and yes/no
 * values go through BoolText.
 */
#include "devices/basic/communicator_report.h"

#include <string>

#include "core/error.h"
#include "core/xml_tree.h"

namespace qv {

// Looks the path up below root and throws EQvError naming it when it is absent, e.g. "missing
// configuration/Phones"; callers get a reference, never a null.
VOrvXmlNode& TCommunicatorReport::Required(VOrvXmlNode& root, std::string_view path) {
    VOrvXmlNode* node = root.GetNode(path);
    if (!node) throw EQvError("missing " + std::string(path));
    return *node;
}

// The PIN itself never reaches the report: any non-empty raw text, whatever its length, becomes
// eight asterisks, while a missing node or empty text gives EmptyMarker.
std::string TCommunicatorReport::PinText(VOrvXmlNode& root) const {
    VOrvXmlNode* pin = root.GetNode("configuration/General/InitStrings/PIN");
    return pin && !pin->GetRawText().empty() ? "********" : EmptyMarker();
}

void TCommunicatorReport::BeginGeneral(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_GENERAL");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    WriteRow(lines, "GEN_NAME", GetNodeText(&root, "configuration/General/InitStrings/StationName"));
    WriteRow(lines, "GEN_PIN", PinText(root));
    WriteRow(lines, "GEN_SCA", GetNodeText(&root, "configuration/General/InitStrings/SCA"));
    WriteRow(lines, "GEN_SEND_STATE_TO_T0", GeneralFlag(root, "SendStateToT0"));
    WriteRow(lines, "GEN_SEND_NOT_AUTH_TO_T0", GeneralFlag(root, "SendNotAuthToT0"));
}

void TCommunicatorReport::EndGeneral(TReportLines& lines) { AppendLines(lines, {"  </table>", "</blockquote>", ""}); }

// Reads the element's text and converts it with BoolText; e.g. "SendStateToT0" is read from
// "configuration/General/SendStateToT0".
std::string TCommunicatorReport::GeneralFlag(VOrvXmlNode& root, std::string_view element) const {
    return BoolText(GetNodeText(&root, "configuration/General/" + std::string(element)));
}

void TCommunicatorReport::WriteEvents(VOrvXmlNode& root, TReportLines& lines,
                                      std::initializer_list<TEventPair> pairs) const {
    WriteSectionCaption(lines, "CAPTION_EVENTS");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    // Looked up once and used for every pair, whose flag and text elements are both read below it.
    VOrvXmlNode* inits = root.GetNode("configuration/General/InitStrings");
    for (const TEventPair& p : pairs) {
        WriteConditionalPair(lines, p.FlagKey, GetNodeText(inits, p.FlagElement), p.TextKey,
                             GetNodeText(inits, p.TextElement), 1);
    }
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

void TCommunicatorReport::WriteInputs(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_DIN");
    VOrvXmlNode& inputs = Required(root, "configuration/DigitalInputs");
    // With no children only the no-items marker is written; otherwise every child is taken as an
    // input, with no check of its name.
    if (inputs.ChildCount() == 0) WriteNoItems(lines);
    for (size_t i = 0; i < inputs.ChildCount(); ++i) {
        VOrvXmlNode* in = inputs.Child(static_cast<ptrdiff_t>(i));
        AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
        WriteGroupFirstRow(lines, in, "DIN_NAME", GetNodeText(in, "Name"));
        WriteRow(lines, "DIN_STATE_L", GetNodeText(in, "StateL"), 1);
        WriteRow(lines, "DIN_STATE_H", GetNodeText(in, "StateH"), 2);
        // The L->H flag text is read once and used twice: shown as yes/no, and through IsTrueText
        // as the condition for writing the L->H message row.
        const std::string lh = GetNodeText(in, "SendOnTransitionLH");
        WriteRow(lines, "DIN_SEND_LH", BoolText(lh), 2);
        WriteRow(lines, "DIN_TEXT_LH", GetNodeText(in, "TextOnTransitionLH"), 2, IsTrueText(lh));
        const std::string hl = GetNodeText(in, "SendOnTransitionHL");
        WriteRow(lines, "DIN_SEND_HL", BoolText(hl), 2);
        WriteRow(lines, "DIN_TEXT_HL", GetNodeText(in, "TextOnTransitionHL"), 2, IsTrueText(hl));
        WriteRow(lines, "DIN_NEGATE", BoolText(GetNodeText(in, "Negate")), 2);
        WriteRow(lines, "DIN_SHOW_IN_STATE", BoolText(GetNodeText(in, "InStateMessage")), 2);
        AppendLines(lines, {"  </table>", "  </blockquote>", "", "  "});
    }
    // An empty line ends the section after the last block or the no-items marker.
    lines.emplace_back();
}

void TCommunicatorReport::WriteOutputs(VOrvXmlNode& root, TReportLines& lines, bool pulses) const {
    WriteSectionCaption(lines, "CAPTION_DOUT");
    VOrvXmlNode& outputs = Required(root, "configuration/DigitalOutputs");
    if (outputs.ChildCount() > 1) {
        if (pulses) {
            // Called only so that it throws: a missing PulseLength stops the report before the
            // block. The value itself is then read with GetNodeText and shown with a seconds
            // suffix.
            Required(outputs, "PulseLength");
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">", "    <tr>"});
            lines.push_back("      <td class=\"param_name\">" + Text("DOUT_PULSE_LENGTH") + ":</td>");
            lines.push_back("      <td class=\"param_value\">" + GetNodeText(&outputs, "PulseLength") + " s</td>");
            AppendLines(lines, {"    </tr>", "  </table>", "  </blockquote>", "  ", "  "});
        }
        for (size_t i = 0; i < outputs.ChildCount(); ++i) {
            VOrvXmlNode* out = outputs.Child(static_cast<ptrdiff_t>(i));
            // Only children named DigitalOutput, compared in upper case, become output blocks;
            // PulseLength and any other child are skipped.
            if (out->UpperName() != "DIGITALOUTPUT") continue;
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
            WriteGroupFirstRow(lines, out, "DOUT_NAME", GetNodeText(out, "Name"));
            WriteRow(lines, "DOUT_STATE_L", GetNodeText(out, "StateL"), 1);
            WriteRow(lines, "DOUT_STATE_H", GetNodeText(out, "StateH"), 2);
            if (pulses) WriteRow(lines, "DOUT_IMPULSE", GetNodeText(out, "Impulse"), 2);
            WriteRow(lines, "DOUT_NEGATE", BoolText(GetNodeText(out, "Negate")), 2);
            WriteRow(lines, "DOUT_SHOW_IN_STATE", BoolText(GetNodeText(out, "InStateMessage")), 2);
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

void TCommunicatorReport::WritePhonebook(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_PHONEBOOK");
    VOrvXmlNode& phones = Required(root, "configuration/Phones");
    if (phones.ChildCount() > 1) {
        for (size_t i = 0; i < phones.ChildCount(); ++i) {
            VOrvXmlNode* phone = phones.Child(static_cast<ptrdiff_t>(i));
            // The same filter as for outputs: only children named Phone, in any letter case, are
            // written.
            if (phone->UpperName() != "PHONE") continue;
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
            WriteGroupFirstRow(lines, phone, "PB_NUMBER", GetNodeText(phone, "Phone"));
            WriteRow(lines, "PB_ACCEPT", BoolText(GetNodeText(phone, "AcceptSMSFrom")), 1);
            WriteRow(lines, "PB_SEND_EVENTS", BoolText(GetNodeText(phone, "SendEventsTo")), 2);
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

}  // namespace qv

/*
 * Describes the reduced 23-D3-82 frame as data, over five sheets. Its own message and analogue
 * tables are joined with the general, output-row and phone-book tables exported by the 19-D3-82
 * frame. The constructor hands kFrameHolvik to TDeviceFrame. HolvikBuilding runs when a device is
 * built; depending on whether the build uses the 3.x layout, it adds rows and shows or hides
 * analogue rows, the phone rows and the numbers sheet.
 */
#include "devices/analogue/gui/frame_holvik.h"

#include <string>

#include "devices/analogue/gui/frame_radoz3.h"
#include "devices/analogue/radoz3_layout_v3.h"
#include "devices/analogue/radoz3_module.h"
#include "devices/basic/gui/unit_frame.h"

namespace qv {
namespace {

using L = TControlSpec;

constexpr TControlSpec kHolvikSheetMessages[] = {
    {L::Group, "GroupMsgOther", "SheetMsg", " Ostatní ", 8, 4, 610, 60},
    {L::Check, "CheckSendAlwaysToT0", "GroupMsgOther", "Zprávu o stavu odesílat vždy i na T1", 10, 24, 400, 21},
};

// A row for each input at the template's place and 23 pixels an input; the
// rows of inputs without controls are hidden when the frame is built.
constexpr int kHolvikAnaTop = 98;
constexpr TControlSpec kHolvikSheetAnalogue[] = {
    {L::Label, "LabelAinMention", "SheetAIns", "Uvádět", 20, 2, 60, 18},
    {L::RotateLabel, "RLabelAInMentV", "SheetAIns", "Hodnotu", 22, 22, 18, 72},
    {L::Label, "LabelAinName", "SheetAIns", "Jméno", 44, 76, 150, 18},
    {L::Label, "AInTemplLabel", "SheetAIns", "0", 2, kHolvikAnaTop, 18, 21, true},
    {L::Check, "AInTemplMentV", "SheetAIns", "", 22, kHolvikAnaTop, 16, 21, true},
    {L::Edit, "AInTemplName", "SheetAIns", "", 44, kHolvikAnaTop, 150, 21, true},
};

// No sheet for inputs, counters or users is listed, so those settings get no controls here.
constexpr TSheetSpec kHolvikSheets[] = {
    {"SheetGeneral", "Ob", 4}, {"SheetDOuts", "LogOut", 2}, {"SheetAIns", "AnaIn", 11},
    {"SheetMsg", "SMS", 14},   {"SheetNumbers", "Telc", 3},
};

const std::span<const TControlSpec> kHolvikTables[] = {kR3GeneralControls, kR3OutputRowControls,
                                                      kHolvikSheetAnalogue, kHolvikSheetMessages,
                                                      kR3NumbersControls};

void HolvikBuilding(TDeviceFrame& frame, const TModuleBuild& build) {
    // The 3.x line is recognised by the identity of the layout object, not by its contents.
    const bool v3 = &build.Layout.Spec() == &kR3LayoutV3;
    WrapUnitLabels(frame);
    // The 3.x output rows are used for every line, which gives each output its own pulse length.
    frame.AddRows(kR3OutputRowsV3);
    frame.AddRows(kR3AnaRowsReduced);
    for (int i = 0; i < kR3AnaInputs; ++i) {
        // Each input's label, mention check and name edit follow R3ReducedAnaRow. For input 2 the
        // names are "LabelAin2", "CheckAinMentV2" and "EditAinName2".
        const bool shown = R3ReducedAnaRow(v3, i);
        for (const std::string& name : {"LabelAin" + std::to_string(i), "CheckAinMentV" + std::to_string(i),
                                        "EditAinName" + std::to_string(i)}) {
            frame.ShowControl(name.c_str(), shown);
        }
    }
    if (!v3) frame.AddRows(kR3PhoneRows);
    frame.ShowSheet("SheetNumbers", !v3);
    // The pulse-length heading is shown in every line, matching the per-output rows added above.
    frame.ShowControl("LabelDoutImpulsLen", true);
}

}  // namespace

const TFrameSpec kFrameHolvik = {.FrameName = "FrameHolvik",
                                 .PageControlName = "PageControlHolvik",
                                 .Sheets = kHolvikSheets,
                                 .Controls = kHolvikTables,
                                 .Rows = {},
                                 .Building = HolvikBuilding};

TFrameHolvik::TFrameHolvik(const TDeviceFrameServices& services) : TDeviceFrame(services, kFrameHolvik) {}

}  // namespace qv

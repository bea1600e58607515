#include "devices/qv6/gui/frame_qva7.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>

#include "app/module_table.h"
#include "devices/qv6/gui/ain7_window.h"
#include "settings/gui/control_adapters.h"

namespace qv {
namespace {

using L = TControlSpec;

constexpr int kA7InputTop = kQv6v2InputTop;
constexpr int kA7OutputTop = kQv6v2OutputTop;
constexpr int kA7AnalogueTop = 30;

// The remember column after the H->L times, where the scroll bar of the
// nine rows stands unseen (all rows show), headed as every column: its
// heading on the headings' line just above it, the column under the
// heading's middle as the heading grows to its text.
constexpr int kA7RememberLeft = 676;
constexpr TControlSpec kA7Inputs[] = {
    {L::Label, "LabelDinStartup", "SheetDIns", "Pamatovat při vypnutí", kA7RememberLeft - 7, 8, 30, 18},
    {L::RZCheck, "DinTemplStartup", "SheetDIns", "", kA7RememberLeft, kA7InputTop, 16, 21, true},
};

// The start-up column where the scroll bar of the eight rows stands unseen,
// wide enough for the longest state ("Pamatovat") in every language.
constexpr int kA7StartupLeft = 612;
constexpr TControlSpec kA7Outputs[] = {
    {L::Label, "LabelDoutStartup", "SheetDOuts", "Po zapnutí", kA7StartupLeft, 8, 96, 18},
    {L::List, "DOutTemplStartup", "SheetDOuts", "", kA7StartupLeft, kA7OutputTop, 96, 21, true,
     "Stav L\nStav H\nPamatovat"},
};

constexpr TControlSpec kA7Analogue[] = {
    {L::Label, "LabelAinName", "SheetAIns", "Jméno", 40, 8, 160, 18},
    {L::Label, "LabelAinMentS", "SheetAIns", "Stav", 206, 8, 28, 18},
    {L::Label, "LabelAinMentV", "SheetAIns", "Hodnota", 238, 8, 28, 18},
    {L::Label, "LabelAinStartup", "SheetAIns", "Po zapnutí", 290, 8, 28, 18},
    {L::Label, "LabelAinLevels", "SheetAIns", "Úrovně", 350, 8, 40, 18},
    {L::Label, "AInTemplLabel", "SheetAIns", "", 8, kA7AnalogueTop, 30, 21, true},
    {L::Edit, "AInTemplName", "SheetAIns", "", 40, kA7AnalogueTop, 160, 21, true},
    {L::RZCheck, "AInTemplMentS", "SheetAIns", "", 210, kA7AnalogueTop, 21, 21, true},
    {L::RZCheck, "AInTemplMentV", "SheetAIns", "", 246, kA7AnalogueTop, 21, 21, true},
    {L::RZCheck, "AinTemplStartup", "SheetAIns", "", 296, kA7AnalogueTop, 21, 21, true},
    {L::SpeedButton, "SBtnAInTemplLev", "SheetAIns", "", 356, kA7AnalogueTop, 23, 22, true},
    {L::ScrollBar, "SBarAnaIn", "SheetAIns", "", 400, kA7AnalogueTop, 16, 8 * kRowPitch},
};

constexpr TSheetSpec kA7Sheets[] = {
    {"SheetGeneral", "Obecné", 4},      {"SheetDIns", "Logické vstupy", 1}, {"SheetDOuts", "Logické výstupy", 2},
    {"SheetAIns", "Analogové vstupy", 0}, {"SheetUsers", "Uživatelé", 3},   {"SheetAdvanced", "Pokročilé", 4},
};

// The version 2 tables with this device's own after the sheet each belongs
// to (general, inputs, outputs, users, advanced).
const std::span<const TControlSpec> kA7Tables[] = {kQv6v2Tables[0], kQv6v2Tables[1], kA7Inputs,         kQv6v2Tables[2],
                                                 kA7Outputs,        kA7Analogue,       kQv6v2Tables[3], kQv6v2Tables[4]};
const TRowSpec* const kA7Rows[] = {&kQv6v2InputRowsRemember, &kQv6v2EventColumns, &kQv6v2OutputRowsStartup,
                                 &kQva7AnalogueRows};

}  // namespace

const TFrameSpec kFrameQVA7 = {"FrameQVA7", "PageControlQVA7", kA7Sheets, kA7Tables, kA7Rows};

TFrameQVA7::TFrameQVA7(const TDeviceFrameServices& services) : TFrameQV6_v2(services, kFrameQVA7) {
    // The rights of the user in focus, below a shorter user table.
    auto* sheet = Control<QWidget>("SheetUsers");
    auto* table = Control<QTreeView>("VSTAllUsers");
    if (sheet && table) {
        table->setGeometry(8, 8, 560, 180);
        auto* rights = new QTreeView(sheet);
        rights->setObjectName(QStringLiteral("VSTUserRights"));
        rights->setRootIsDecorated(true);
        rights->setUniformRowHeights(true);
        rights->setGeometry(8, 196, 560, 126);
        // The group or item takes what the read and change columns leave
        // (its section is there once the binding gave the columns).
        QHeaderView* header = rights->header();
        header->setStretchLastSection(false);
        QObject::connect(header, &QHeaderView::sectionCountChanged, header, [header](int, int count) {
            if (count > 0) header->setSectionResizeMode(0, QHeaderView::Stretch);
        });
    }
}

const IPictureList* TFrameQVA7::AnalogueKindPictures() { return &Ain7KindPictures(); }

void RegisterQva7DevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                            TQV6Windows* windows) {
    RegisterQva7Devices(factories, windows, [services]() -> std::unique_ptr<IDeviceFrame> {
        return std::make_unique<TFrameQVA7>(services);
    });
}

}  // namespace qv

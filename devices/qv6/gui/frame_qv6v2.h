// The frame of the QV6 version 2 module: the page control "PageControlQV6"
// with the general page (initialisation, the special events' buttons, the
// internal inputs BOX PWR and BATT), the inputs (eight and PWR WATCH), the
// outputs, the users and the advanced page (modem, the numbered events in
// 16 scrolled columns with the reserved-input track bar, edit and picture,
// the retries). The terminal and the monitoring window dock into it as its
// last pages while it lives.
#pragma once

#include <QPointer>

#include <string>

#include "devices/kit/gui/device_frame.h"
#include "devices/qv6/qv6v2_module.h"

class QEvent;
class QObject;
class QTabWidget;

namespace qv {

class TFormMonitoring;
struct TQV6Windows;

extern const TFrameSpec kFrameQV6v2;
// The frame's sheets and control tables (general, inputs, outputs, users,
// advanced), which the QVA7 frame extends.
extern const std::span<const TSheetSpec> kQv6v2Sheets;
extern const std::span<const std::span<const TControlSpec>> kQv6v2Tables;
// Where the input and output rows start.
inline constexpr int kQv6v2InputTop = 30;
inline constexpr int kQv6v2OutputTop = 30;

// The tab image of the monitoring window's page.
inline constexpr int kMonitoringTabImage = 0;

class TFrameQV6_v2 : public TDeviceFrame, public IQV6v2Frame {
public:
    explicit TFrameQV6_v2(const TDeviceFrameServices& services);
    // Undocks the monitoring window (it floats) before the kit's frame goes.
    ~TFrameQV6_v2() override;

    // The buttons with the QV6 glyphs; the user table with the rights
    // pictures; pictures by their image index.
    TControlPtr<IButtonControl> Button(const std::string& name) override;
    TControlPtr<ITreeControl> Tree(const std::string& name) override;
    TControlPtr<IImageControl> Image(const std::string& name) override;

    // The page control's dock-drop: the terminal (the kit's) or the
    // monitoring window placed in a sheet, which becomes the last page with
    // image 0, enables the window's undock button and becomes the active
    // page while the window is visible.
    void PageControlQV6DockDrop(QObject* sender, QObject* source, int x, int y);
    // The monitoring window left without a new dock target: its undock
    // button is disabled.
    void PageControlQV6UnDock(QObject* sender, QObject* client, QObject* newTarget, bool& allow);
    // A click on the reserved-input picture moves the track bar there.
    void VDinImageMouseDown(int x);

protected:
    // A frame of the same build with the sheets and tables of `spec`.
    TFrameQV6_v2(const TDeviceFrameServices& services, const TFrameSpec& spec);

private:
    bool Watch(QObject* watched, QEvent* event);

    TFormMonitoring* monitoring_;
    QPointer<QTabWidget> pages_;
    QPointer<QObject> watch_;
    bool monitoringShown_ = false;
};

// Registers the module with its frame; the windows reach its lists' buttons.
void RegisterQv6DevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                           TQV6Windows* windows);

}  // namespace qv

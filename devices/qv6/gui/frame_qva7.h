// The frame of the QVA7 module: the QV6 version 2 frame under the page
// control "PageControlQVA7", with a remember check in every input row, a
// start-up combo box in every output row, the analogue-input page (8 rows
// over the 13 inputs, each with its number, name, the two mention checks,
// the start-up check and the levels button) and the rights tree on the
// users page.
#pragma once

#include "devices/qv6/gui/frame_qv6v2.h"
#include "devices/qv6/qva7_module.h"

namespace qv {

extern const TFrameSpec kFrameQVA7;

class TFrameQVA7 : public TFrameQV6_v2, public IQva7Frame {
public:
    explicit TFrameQVA7(const TDeviceFrameServices& services);

    // The pictures of the analogue input kinds ("IListAin7type").
    const IPictureList* AnalogueKindPictures() override;

    void PageControlQVA7DockDrop(QObject* sender, QObject* source, int x, int y) {
        PageControlQV6DockDrop(sender, source, x, y);
    }
    void PageControlQVA7UnDock(QObject* sender, QObject* client, QObject* newTarget, bool& allow) {
        PageControlQV6UnDock(sender, client, newTarget, allow);
    }
};

// Registers the module with its frame; the windows reach its lists' buttons
// and its inputs' levels window.
void RegisterQva7DevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                            TQV6Windows* windows);

}  // namespace qv

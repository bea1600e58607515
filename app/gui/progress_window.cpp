#include "app/gui/progress_window.h"

#include <QVBoxLayout>

#include "core/color.h"
#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "settings/gui/window_owner.h"

namespace qv {

TFormProgress::TFormProgress(QWidget* mainWindow)
    // No parent: a disabled main window would disable its own windows too.
    // A tool window stays over its owner where the platform stacks windows;
    // elsewhere (offscreen) a tool window is raised as it shows, which such
    // a platform cannot do.
    : QFrame(nullptr, (PlatformStacksWindows() ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint |
                          Qt::WindowStaysOnTopHint),
      main_(mainWindow) {
    setObjectName("FormProgress");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    LabelCaption = new QLabel(this);
    LabelCaption->setObjectName("LabelCaption");
    LabelCaption->setAlignment(Qt::AlignCenter);
    LabelCaption->setMinimumWidth(228);

    GaugeProg = new VOrvGauge(this);
    GaugeProg->setObjectName("GaugeProg");
    GaugeProg->setFixedHeight(25);
    GaugeProg->SetUnits("%");
    GaugeProg->SetAutoShowVals(false);
    GaugeProg->SetForeColor(clHighlight);

    BtnCancel = new QPushButton(QString::fromUtf8("Přerušit"), this);
    BtnCancel->setObjectName("BtnCancel");

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(8, 8, 8, 8);
    all->addWidget(LabelCaption);
    all->addWidget(GaugeProg);
    all->addWidget(BtnCancel, 0, Qt::AlignHCenter);
    // The window cannot be resized; its size follows its texts.
    all->setSizeConstraint(QLayout::SetFixedSize);
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        if (OnAbort) OnAbort();
    });
}

void TFormProgress::setVisible(bool visible) {
    LayOutBeforeCreation(this, visible);
    // Over the main window, whose transfer it shows.
    if (visible && !isVisible()) StandOver(this, main_);
    QFrame::setVisible(visible);
}

void TFormProgress::Start(const std::string& caption, int maximum, int shownMaximum) {
    LabelCaption->setText(ToQString(caption));
    GaugeProg->SetProgress(0);
    GaugeProg->SetMaxValue(maximum);
    GaugeProg->SetShowMaxValue(shownMaximum);
    show();
}

void TFormProgress::Update(int position, int maximum) {
    GaugeProg->SetMaxValue(maximum);
    GaugeProg->SetProgress(position);
}

void TFormProgress::Finish() { hide(); }

void TFormProgress::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    FormShow();
}

void TFormProgress::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    FormHide();
}

void TFormProgress::FormShow() {
    if (recorded_ || !main_) return;
    CenterFormOver(this, main_);
    recorded_ = true;
    enabledStates_.clear();
    for (QObject* child : main_->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow()) continue;
        enabledStates_.emplace_back(control, control->isEnabledTo(main_));
        control->setEnabled(false);
    }
    main_->setEnabled(false);
}

void TFormProgress::FormHide() {
    if (!recorded_) return;
    recorded_ = false;
    for (auto& [control, enabled] : enabledStates_)
        if (control) control->setEnabled(enabled);
    enabledStates_.clear();
    if (main_) main_->setEnabled(true);
}

}  // namespace qv

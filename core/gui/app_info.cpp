/*
 * Keeps the application's windows in step with the settings store and with the start-up sequence.
 * The constructor installs an application-wide event filter, which moves every form shown or
 * activated to the front of stack_. It also starts a 1 ms timer: StartupTick waits for the message
 * loop, ends the splash window that Loaded created and fires OnApplRunning once. Saving walks
 * CollectForms in that activation order, writes each placement under Options\Forms\<name> and
 * writes a ZOrder list. Loading reads ZOrder back and applies placements bottom-most first,
 * rescaling each form once through ScaleForm. MessageBox maps flag bits to a QMessageBox and holds
 * InhibitApplRunning while it runs.
 */
#include "core/gui/app_info.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QThread>

#include <algorithm>

#include "core/error.h"
#include "core/gui/control_helpers.h"
#include "core/gui/forms.h"
#include "core/gui/qt_text.h"
#include "core/ticks.h"

namespace qv {

namespace {

// Store section under which every form's placement key sits; it also holds the ZOrder value
// itself.
constexpr const char* kFormsKey = "Options\\Forms";

std::string FormName(const QWidget* form) { return ComponentName(form); }

// Example: the name "Main" gives the key Options\Forms\Main.
std::string FormKey(const std::string& name) { return std::string(kFormsKey) + "\\" + name; }

// Windows' show commands: 1 normal, 2 minimised, 3 maximised.
int ShowCommand(const QWidget* form) { return form->isMinimized() ? 2 : form->isMaximized() ? 3 : 1; }

QRect NormalRect(const QWidget* form) {
    // For a maximised or full-screen window geometry() is the enlarged one, so the restore
    // rectangle is taken instead; it is what gets saved and what placement falls back to.
    return form->isMaximized() || form->isFullScreen() ? form->normalGeometry() : form->geometry();
}

bool HasBorder(const QWidget* form) { return !(form->windowFlags() & Qt::FramelessWindowHint); }

bool IsSizeable(const QWidget* form) {
    // Sizeable only with a frame, without the fixed-size dialog hint, and with a minimum size
    // different from the maximum; a window whose minimum equals its maximum counts as fixed.
    return HasBorder(form) && !(form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) &&
           form->minimumSize() != form->maximumSize();
}

// Client rectangle <-> outer rectangle by the frame the window has now.
QRect ToOuter(const QWidget* form, const QRect& client) {
    // The frame widths are the differences between the frame geometry and the client geometry.
    // Before the native window exists, OuterRect returns the client geometry, so the adjustment is
    // zero. Example: a client of (100,100)-(499,399) in a frame of (92,69)-(507,407) widens a
    // rectangle by 8 left, 31 top, 8 right and 8 bottom.
    const QRect outer = OuterRect(form), inner = form->geometry();
    return client.adjusted(outer.left() - inner.left(), outer.top() - inner.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
}

QRect ToClient(const QWidget* form, const QRect& outerRect) {
    // The inverse of ToOuter: the same frame differences with their signs reversed, so ToClient of
    // ToOuter of r gives back r.
    const QRect outer = OuterRect(form), inner = form->geometry();
    return outerRect.adjusted(inner.left() - outer.left(), inner.top() - outer.top(), inner.right() - outer.right(),
                              inner.bottom() - outer.bottom());
}

// Scales the geometry of the widgets below Parent that no layout places.
void ScaleChildGeometry(QWidget* parent, int m, int d) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child windows stand at their own places on screen, so they are neither moved nor
        // descended into.
        if (child->isWindow()) continue;
        const QLayout* layout = parent->layout();
        // Only children that the parent's layout does not manage are moved; a laid-out child keeps
        // its geometry, but its own children are still visited. Example with m 20 and d 16:
        // (8,8,100,24) becomes (10,10,125,30).
        if (!layout || layout->indexOf(child) < 0) {
            const QRect g = child->geometry();
            child->setGeometry(MulDivRound(g.x(), m, d), MulDivRound(g.y(), m, d), MulDivRound(g.width(), m, d),
                               MulDivRound(g.height(), m, d));
        }
        ScaleChildGeometry(child, m, d);
    }
}

// Restores the flag it guards when the scope ends, even by an exception.
class FlagGuard {
public:
    FlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = saved_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace

// A 1 ms timer polls StartupTick until the start-up finishes. The application-wide filter lets
// eventFilter see every window's show and activation, not only the owner's.
VOrvAppInfoGui::VOrvAppInfoGui(QWidget* Owner, SettingsStore* Store) : VOrvAppInfo(Store), owner_(Owner) {
    InstallSystemColorResolver();
    startupTimer_.setInterval(1);
    connect(&startupTimer_, &QTimer::timeout, this, &VOrvAppInfoGui::StartupTick);
    startupTimer_.start();
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

VOrvAppInfoGui::~VOrvAppInfoGui() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The QPointer is null once FinishStartup's deleteLater has removed the splash, so only a
    // splash that still stands is deleted here.
    delete splash_.data();
}

void VOrvAppInfoGui::RegisterFormClass(const std::string& ClassName, TFormFactory Factory) {
    formClasses_[ClassName] = std::move(Factory);
}

void VOrvAppInfoGui::Loaded() {
    // A second call does nothing, so the splash is created at most once.
    if (loaded_) return;
    loaded_ = true;
    // With no splash class, splash_ stays null and the first StartupTick with a running loop
    // finishes the start-up.
    if (SplashFormClass.empty()) return;
    const auto found = formClasses_.find(SplashFormClass);
    // An unregistered class or an empty factory throws before anything is shown. loaded_ is
    // already set at that point, so a later call does not try again.
    if (found == formClasses_.end() || !found->second) {
        const std::string& c = SplashFormClass;
        throw EQvError("Please add the following statement:\r\nRegisterClass(__classid(" + c + ")); or RegisterClass(" +
                       c + ") {unit Classes}\r\nafter Application->Initialize");
    }
    splash_ = found->second();
    splashCreated_ = GetTickCount();
    // The factory may return null; the start-up then behaves as if no splash had been asked for.
    if (splash_) {
        splash_->setVisible(SplashVisible);
        if (SplashVisible) splash_->repaint();
    }
}

bool VOrvAppInfoGui::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    // Only show and activation events of top-level windows count, and every event is passed on
    // unchanged, since the filter returns false on each path.
    if (type != QEvent::Show && type != QEvent::WindowActivate) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || !widget->isWindow()) return false;
    if (IsForm(widget)) NoteOnTop(widget);
    // ownerShown_ makes OnOwnerFirstShow fire on the owner's first show only, even if the owner is
    // hidden and shown again.
    if (type == QEvent::Show && widget == owner_ && !ownerShown_) {
        ownerShown_ = true;
        if (OnOwnerFirstShow) OnOwnerFirstShow(this);
    }
    return false;
}

void VOrvAppInfoGui::NoteOnTop(QWidget* Form) {
    // Dead pointers and any earlier entry of the form are removed first, so each live form appears
    // once, the most recent at the front.
    std::erase_if(stack_, [Form](const QPointer<QWidget>& w) { return !w || w == Form; });
    stack_.insert(stack_.begin(), Form);
}

std::vector<QWidget*> VOrvAppInfoGui::StackingOrder() const {
    std::vector<QWidget*> order;
    for (const auto& w : stack_)
        if (w) order.push_back(w);
    return order;
}

void VOrvAppInfoGui::StartupTick() {
    // A modal window's own loop before the program's loop is not the message
    // loop running; the message boxes of this component also inhibit.
    if (QThread::currentThread()->loopLevel() < 1 || QApplication::activeModalWidget() || InhibitApplRunning)
        return;
    // Without a splash, the start-up ends on the first tick with a running loop. With a splash, it
    // ends once SplashMinTime ms have passed since Loaded created it, as TicksElapsed judges, and
    // the timer keeps ticking in the meantime.
    if (!splash_ || TicksElapsed(splashCreated_, SplashMinTime, GetTickCount())) FinishStartup();
    // OnApplRunning fires on the first qualifying tick, even while the splash still stands and
    // FinishStartup comes later.
    if (!applRunningFired_) {
        applRunningFired_ = true;
        if (OnApplRunning) OnApplRunning(this);
    }
}

void VOrvAppInfoGui::FinishStartup() {
    // Stopping the timer ends the polling. startupDone_ then lets LoadFormPlacement show forms
    // that are stored as visible but are hidden now.
    startupTimer_.stop();
    startupDone_ = true;
    if (splash_) {
        splash_->hide();
        // The splash is removed through the event loop rather than at once, and clearing splash_
        // makes ShowMainForm true.
        splash_->deleteLater();
        splash_ = nullptr;
        // Only when a splash stood in for it does the owner get MainVisible here; otherwise its
        // visibility is left to the caller.
        if (owner_) owner_->setVisible(MainVisible);
    }
}

std::vector<QWidget*> VOrvAppInfoGui::CollectForms() const {
    std::vector<QWidget*> roots;
    // Roots are the parentless top-level forms; forms that have a parent are reached from their
    // root below.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsForm(w) && !w->parentWidget()) roots.push_back(w);
    // The application lists its windows in no particular order.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
    // Matches by component name, so every form sharing a listed name is left out.
    const auto excluded = [this](const QWidget* w) {
        return std::find(ExceptionList.begin(), ExceptionList.end(), FormName(w)) != ExceptionList.end();
    };
    std::vector<QWidget*> forms;
    // Post-order walk: every form whose parent lies inside this form's window is visited,
    // recursively, before the form itself is added. An excluded form still has its own forms
    // collected.
    const std::function<void(QWidget*)> visit = [&](QWidget* form) {
        for (QWidget* d : form->findChildren<QWidget*>())
            if (IsForm(d) && d->parentWidget() && d->parentWidget()->window() == form) visit(d);
        if (!excluded(form)) forms.push_back(form);
    };
    for (QWidget* root : roots) visit(root);
    return forms;
}

void VOrvAppInfoGui::SaveFormPlacement(QWidget* Form) {
    if (!Form) return;
    const std::string name = FormName(Form);
    // An unnamed form has no key and is not saved.
    if (name.empty()) return;
    const std::string key = FormKey(name);
    const QRect r = NormalRect(Form);
    Store().BeginUpdate();
    // Visibility, state and position are stored only for windows; a docked form stores just its
    // size.
    if (Form->isWindow()) {
        // Visible is written as -1 for shown and 0 for hidden; LoadFormPlacement treats any
        // nonzero value as shown.
        WriteInteger(key, "Visible", Form->isVisible() ? -1 : 0);
        WriteInteger(key, "WindowState", ShowCommand(Form));
        // The window system places minimised and maximised windows itself.
        for (const char* n : {"MinLeft", "MinTop", "MaxLeft", "MaxTop"}) WriteInteger(key, n, -1);
        WriteInteger(key, "Left", r.x());
        WriteInteger(key, "Top", r.y());
    }
    WriteInteger(key, "Width", r.width());
    WriteInteger(key, "Height", r.height());
    Store().EndUpdate();
}

void VOrvAppInfoGui::SaveFormsPlacement(const std::string& Skip) {
    std::string skip = Skip;
    // The skip list is wrapped in bars so that each name can be matched as "|name|". Examples:
    // "A|B" becomes "|A|B|", "A" becomes "|A|", and an empty list becomes "||".
    if (skip.empty() || skip.front() != '|') skip.insert(skip.begin(), '|');
    if (skip.size() < 2 || skip.back() != '|') skip += '|';

    const std::vector<QWidget*> forms = CollectForms();
    std::vector<QWidget*> ordered;
    // Forms seen activated come first, most recent first, followed by the rest in CollectForms
    // order, so ZOrder lists the topmost form first.
    for (QWidget* w : StackingOrder())
        if (std::find(forms.begin(), forms.end(), w) != forms.end()) ordered.push_back(w);
    for (QWidget* w : forms)
        if (std::find(ordered.begin(), ordered.end(), w) == ordered.end()) ordered.push_back(w);

    Store().BeginUpdate();
    std::string zorder;
    for (QWidget* form : ordered) {
        const std::string name = FormName(form);
        // A skipped form keeps its earlier stored placement but is still listed in ZOrder, so the
        // stacking order stays complete.
        if (skip.find("|" + name + "|") == std::string::npos) SaveFormPlacement(form);
        // Unnamed forms cannot be found by name when loading, so they are left out of ZOrder.
        if (name.empty()) continue;
        if (!zorder.empty()) zorder += '|';
        zorder += name;
    }
    WriteString(kFormsKey, "ZOrder", zorder);
    Store().EndUpdate();
}

void VOrvAppInfoGui::LoadFormsPlacementEx(bool RestoreVisibility, bool ResizeFixed) {
    const std::vector<QWidget*> forms = CollectForms();
    std::vector<QWidget*> ordered;
    const auto take = [&](QWidget* w) {
        if (std::find(ordered.begin(), ordered.end(), w) == ordered.end()) ordered.push_back(w);
    };
    std::string zorder = ReadString(kFormsKey, "ZOrder", "");
    // Splits ZOrder at the bars. The loop runs while start <= size, so the name after the final
    // bar is read too. Example: "Main|Opts" yields "Main" then "Opts"; an empty value yields one
    // empty name, which is skipped.
    for (std::size_t start = 0; start <= zorder.size();) {
        std::size_t end = zorder.find('|', start);
        if (end == std::string::npos) end = zorder.size();
        const std::string name = zorder.substr(start, end - start);
        if (!name.empty())
            for (QWidget* w : forms)
                if (FormName(w) == name && std::find(ordered.begin(), ordered.end(), w) == ordered.end()) {
                    ordered.push_back(w);
                    break;
                }
        start = end + 1;
    }
    // Forms missing from ZOrder follow: first those seen activated, then the others in collection
    // order, each added once by take.
    for (QWidget* w : StackingOrder())
        if (std::find(forms.begin(), forms.end(), w) != forms.end()) take(w);
    for (QWidget* w : forms) take(w);
    // Last first, so that the first named ends on top.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) LoadFormPlacement(*it, RestoreVisibility, ResizeFixed);
}

bool VOrvAppInfoGui::HasStoredPlacement(const QWidget* Form) {
    const std::string name = Form ? FormName(Form) : std::string();
    // WindowState is written on every save of a window, so its presence marks a stored placement;
    // -1 serves as the marker for absent.
    return !name.empty() && ReadInteger(FormKey(name), "WindowState", -1) != -1;
}

void VOrvAppInfoGui::LoadFormPlacement(QWidget* Form, bool RestoreVisibility, bool ResizeFixed) {
    if (!Form) return;
    const std::string name = FormName(Form);
    if (name.empty()) return;
    // Scaling comes first, so the current size used as the fallback below is already the rescaled
    // one.
    ScaleForm(Form);
    const std::string key = FormKey(name);

    const bool visibleNow = Form->isVisible();
    bool toBeVisible = visibleNow;
    if (RestoreVisibility)
        toBeVisible = ReadInteger(key, "Visible", visibleNow ? -1 : 0) != 0 && (StartupDone() || visibleNow);

    int command = ReadInteger(key, "WindowState", -1);
    const bool stored = command != -1;
    if (!stored) command = ShowCommand(Form);

    const QRect normal = NormalRect(Form);
    QRect rect = normal;
    // Position is read for framed forms and size for sizeable ones, unless ResizeFixed forces
    // both. Missing values fall back to the current normal rectangle.
    if (ResizeFixed || HasBorder(Form)) {
        rect.moveLeft(ReadInteger(key, "Left", normal.x()));
        rect.moveTop(ReadInteger(key, "Top", normal.y()));
    }
    if (ResizeFixed || IsSizeable(Form)) {
        rect.setWidth(ReadInteger(key, "Width", normal.width()));
        rect.setHeight(ReadInteger(key, "Height", normal.height()));
    }
    if (!Form->isWindow()) return;  // a docked window keeps the size its host gives it

    QRect outer = ToOuter(Form, rect);
    QRect area;
    // A stored rectangle is moved only as far as needed to keep the caption reachable. A default
    // rectangle is shrunk and moved wholly into the work area.
    if (stored)
        KeepCaptionRectOnScreen(Form, outer);
    else if (GetDesktopWorkArea(area))
        outer = FitRectToArea(outer, area);
    rect = ToClient(Form, outer);

    QPointer<QWidget> form(Form);
    if (!toBeVisible && visibleNow)
        QMetaObject::invokeMethod(Form, [form] { if (form) form->hide(); }, Qt::QueuedConnection);

    Qt::WindowStates state = Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    // Commands 2 and 6 minimise, 3 maximises and 1 is normal; any other value keeps the form's
    // current state.
    if (command == 2 || command == 6)
        state |= Qt::WindowMinimized;
    else if (command == 3)
        state |= Qt::WindowMaximized;
    else if (command != 1)
        state = Form->windowState();
    // The normal rectangle is set in the normal state, so that it is where the
    // window returns from minimised or maximised.
    if (Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        Form->setWindowState(Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // Geometry and state are set only when they differ, which avoids needless move and
    // state-change events.
    if (Form->geometry() != rect) Form->setGeometry(rect);
    if (Form->windowState() != state) Form->setWindowState(state);

    // Showing, raising and recording the form on top are queued. Queued calls run in posting
    // order, so with LoadFormsPlacementEx's reverse order the forms come up bottom-most first. The
    // QPointers drop the call if the form or this object is gone.
    if (toBeVisible)
        QMetaObject::invokeMethod(
            Form,
            [self = QPointer<VOrvAppInfoGui>(this), form] {
                if (!form) return;
                form->show();
                RaiseForm(form);
                if (self) self->NoteOnTop(form);
            },
            Qt::QueuedConnection);
}

int VOrvAppInfoGui::MessageBox(const std::string& Text, unsigned Flags) {
    // Over the box that stands, if any: a window-modal one gives no loop of
    // its own and may not be the active window. Over the owner when nothing
    // is active, not somewhere of its own.
    QWidget* over = QApplication::activeModalWidget();
    if (!over) over = QApplication::activeWindow();
    if (!over) over = owner_;
    QMessageBox box(over);
    box.setWindowTitle(ToQString(AppName()));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(Text));
    // Bits 4 to 7 of Flags pick the icon; any other value shows none.
    switch (Flags & 0xF0) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Button {
        QMessageBox::StandardButton Standard;
        int Id;
    };
    std::vector<Button> buttons;
    // The low four bits pick the button set, and an unknown value gives a lone OK. Each button
    // carries the id that MessageBox returns for it.
    switch (Flags & 0xF) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    std::vector<QAbstractButton*> added;
    for (const Button& b : buttons) added.push_back(box.addButton(b.Standard));
    // Bits 8 to 11 give the default button's position, and an index past the set falls back to the
    // first button. Example: index 2 with Yes/No selects Yes.
    const std::size_t def = (Flags >> 8) & 0xF;
    if (auto* push = qobject_cast<QPushButton*>(added[def < added.size() ? def : 0])) box.setDefaultButton(push);
    // Closing the box answers Cancel where there is one, OK for a lone OK.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Id == IDCANCEL || buttons.size() == 1) box.setEscapeButton(added[i]);
    // A modal box is raised and activated by Qt, as the set-foreground flag asks.
    {
        // Holding InhibitApplRunning while the box runs its own loop keeps StartupTick from
        // finishing the start-up or firing OnApplRunning underneath it. The guard restores the
        // previous value even if exec throws.
        FlagGuard inhibit(InhibitApplRunning, true);
        box.exec();
    }
    const QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (added[i] == clicked) return buttons[i].Id;
    // No matching button means the box closed without a choice: a lone OK counts as IDOK, and any
    // other set as IDCANCEL.
    return buttons.size() == 1 ? IDOK : IDCANCEL;
}

bool VOrvAppInfoGui::IsScaled(const QWidget* Form) const {
    // Compared by pointer with the entries of scaled_; dead entries hold null and match no live
    // form.
    return std::any_of(scaled_.begin(), scaled_.end(), [Form](const QPointer<QWidget>& w) { return w == Form; });
}

// Qt 6 scales every window by the screen's device pixel ratio and converts
// point sizes by the logical resolution, so at the usual 96 logical pixels
// per inch nothing is left to do. Only where the logical resolution differs
// (scaling switched off or rounded by the environment) are windows laid out
// without layouts, and frames with fonts in pixels, scaled here.
void VOrvAppInfoGui::ScaleForm(QWidget* Form) {
    if (!Form || IsScaled(Form)) return;
    // The form is recorded before any early return, so a form that needed no scaling is not
    // measured again. Dead entries are pruned each time a new form is added.
    std::erase_if(scaled_, [](const QPointer<QWidget>& w) { return !w; });
    scaled_.emplace_back(Form);
    const int resolution = Form->logicalDpiY();
    // At the design resolution, Qt's own scaling is enough.
    if (resolution == DesignMetrics.Resolution) return;
    if (Form->layout()) return;  // layouts size everything from the font themselves
    // m is the pixel height of the form's font. d is the divisor that ScaleDivisor derives from m,
    // the resolution, the font family and the design metrics. Geometry is multiplied by m/d.
    int m = QFontMetrics(Form->font()).height();
    const int d = ScaleDivisor(m, resolution, FromQString(Form->font().family()), DesignMetrics);
    // A non-positive divisor, or one equal to m, leaves the form as it is.
    if (d <= 0 || m == d) return;
    int width = Form->width(), height = Form->height();
    const auto* main = qobject_cast<const QMainWindow*>(Form);
    const bool hasMenu = main && main->menuWidget();
    // ScaledClientSize adjusts width and height in place, given whether the frame is sizeable, the
    // title bar height and any menu bar height.
    ScaledClientSize(width, height, m, d, IsSizeable(Form), Form->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                     hasMenu, hasMenu ? main->menuWidget()->sizeHint().height() : 0, DesignMetrics);
    ScaleChildGeometry(Form, m, d);
    Form->resize(width, height);
}

void VOrvAppInfoGui::ScaleComponent(QWidget* Frame) {
    if (!Frame) return;
    const int resolution = Frame->logicalDpiY();
    // Unlike ScaleForm, this keeps no record, so the scaling runs on every call.
    if (resolution == DesignMetrics.Resolution) return;
    QFont font = Frame->font();
    const int h0 = font.pixelSize();
    if (h0 <= 0) return;  // a size in points already follows the resolution
    const int m0 = MeasureFont(h0);
    // Example: a 12-pixel font at 120 logical dpi against a 96 dpi design becomes 15 pixels.
    const int h1 = MulDivRound(h0, resolution, DesignMetrics.Resolution);
    const int m1 = MeasureFont(h1);
    // Geometry is scaled by the measured heights m1/m0 rather than by the raw pixel sizes, and
    // only when the measurement changes.
    if (m0 != m1) {
        const bool managed = Frame->parentWidget() && Frame->parentWidget()->layout() &&
                             Frame->parentWidget()->layout()->indexOf(Frame) >= 0;
        // A frame that its parent's layout places is sized by that layout, so only an unmanaged
        // frame is resized here.
        if (!managed) Frame->resize(MulDivRound(Frame->width(), m1, m0), MulDivRound(Frame->height(), m1, m0));
        ScaleChildGeometry(Frame, m1, m0);
    }
    font.setPixelSize(h1);
    Frame->setFont(font);
}

}  // namespace qv

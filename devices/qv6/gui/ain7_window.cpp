/*
 * Builds the analogue input window in code and lets its shared form logic reach the controls by
 * object name. The constructor creates two tab pages, one with the kind, value format, unit and
 * linearisation table and one with the state list plus level, hysteresis and up and down delays,
 * names every control, lays them out and only then hands them over with TakeControls. Text, Tree,
 * Button and Combo wrap named children in control adapters. Title changes not made by SetCaption
 * retranslate the linearisation table's headers at once and again, with the rest of the form, on
 * the next event loop turn.
 */
#include "devices/qv6/gui/ain7_window.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/gui/app_info.h"
#include "core/gui/qt_text.h"
#include "core/language.h"
#include "core/text_source.h"
#include "devices/qv6/ain7_values.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/list_window_parts.h"
#include "settings/gui/tree_control.h"
#include "settings/gui/window_owner.h"

namespace qv {
namespace {

// Side of each kind picture in pixels; also the kind combo's icon size, so the pictures show
// unscaled.
constexpr int kAin7Picture = 32;

template <typename T>
T* Ain7Named(QWidget* parent, const char* name, const char* caption = nullptr) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (requires { widget->setText(QString()); }) {
        if (caption) widget->setText(Czech(caption));
    }
    return widget;
}

// Right-aligned field of fixed width; the delays use 44, 32 and 44 pixels for hours, minutes and
// seconds.
QLineEdit* Ain7NumberEdit(QWidget* parent, const char* name, int width) {
    auto* edit = Ain7Named<QLineEdit>(parent, name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Flat list with whole-row selection, used for both the linearisation points and the states.
QTreeView* Ain7Table(QWidget* parent, const char* name) {
    auto* tree = Ain7Named<QTreeView>(parent, name);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    return tree;
}

// A kind's picture: its sign on a rounded plate.
QPixmap Ain7KindPicture(int kind) {
    QPixmap picture(kAin7Picture, kAin7Picture);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // One plate colour per kind, indexed directly by kind, so kind must lie between 0 and 4.
    const QColor plates[] = {QColor(40, 110, 200), QColor(30, 150, 90), QColor(200, 80, 40), QColor(170, 60, 140),
                             QColor(90, 90, 90)};
    p.setPen(Qt::NoPen);
    p.setBrush(plates[kind]);
    p.drawRoundedRect(QRectF(1, 1, kAin7Picture - 2, kAin7Picture - 2), 6, 6);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    QFont font = p.font();
    font.setBold(true);
    switch (kind) {
        case 0:
        case 1: {
            // Kind 0 shows a large V, kind 1 the smaller two-letter mA so it fits the 32-pixel
            // plate.
            font.setPixelSize(kind == 0 ? 18 : 12);
            p.setFont(font);
            p.drawText(QRect(0, 0, kAin7Picture, kAin7Picture), Qt::AlignCenter, kind == 0 ? "V" : "mA");
            break;
        }
        case 2:
        case 3: {
            // A thermometer; the second kind's is filled higher.
            p.drawLine(QPointF(16, 6), QPointF(16, 20));
            p.drawEllipse(QPointF(16, 24), 4, 4);
            p.setBrush(Qt::white);
            // The fill ends at y 22 for both kinds: kind 2 starts at 14 with height 8, kind 3 at 9
            // with height 13.
            p.drawRect(QRectF(15, kind == 2 ? 14 : 9, 2, kind == 2 ? 8 : 13));
            break;
        }
        default: {
            // An isolated contact.
            p.drawLine(QPointF(5, 20), QPointF(12, 20));
            p.drawLine(QPointF(12, 20), QPointF(21, 12));
            p.drawLine(QPointF(21, 20), QPointF(27, 20));
            p.drawRect(QRectF(8, 6, 16, 4));
            break;
        }
    }
    return picture;
}

}  // namespace

const TPictureList& Ain7KindPictures() {
    // Built on the first call and kept for the process; kinds are added from 0 upward, so a
    // picture's index equals its kind.
    static const TPictureList* pictures = [] {
        auto* list = new TPictureList(kAin7Picture, kAin7Picture);
        for (int kind = 0; kind < kAinKindCount; ++kind) list->Add(Ain7KindPicture(kind));
        return list;
    }();
    return *pictures;
}

TFormAnaIn7::TFormAnaIn7(IMessageBox* boxes, VOrvAppInfoGui* appInfo, QWidget* parent)
    : QWidget(parent, kListWindowFlags), boxes_(boxes), appInfo_(appInfo) {
    setObjectName(QStringLiteral("FormAnaIn7"));
    // Setting the title here already raises a title change event before VSTLinear exists, which is
    // why TranslateColumns returns early on a null table.
    setWindowTitle(Czech("Analogový vstup"));
    resize(520, 420);

    PageControl1 = Ain7Named<QTabWidget>(this, "PageControl1");
    SheetTypPrep = Ain7Named<QWidget>(PageControl1, "SheetTypPrep");
    SheetEvents = Ain7Named<QWidget>(PageControl1, "SheetEvents");
    PageControl1->addTab(SheetTypPrep, Czech("Typ a přepočet"));
    PageControl1->addTab(SheetEvents, Czech("Stavy a události"));

    // --- the kind and the linearisation -------------------------------------
    auto* labelKind = Ain7Named<QLabel>(SheetTypPrep, "LabelAinKind", "Typ vstupu:");
    ComboAinKind = Ain7Named<QComboBox>(SheetTypPrep, "ComboAinKind");
    for (const TAinKind& kind : AinKinds) ComboAinKind->addItem(ToQString(BuiltInText(kind.ComboText)));
    ComboAinKind->setIconSize(QSize(kAin7Picture, kAin7Picture));
    auto* labelPts = Ain7Named<QLabel>(SheetTypPrep, "LabelAInTemplPts", "Formát hodnoty:");
    AInTemplPts = Ain7Named<QComboBox>(SheetTypPrep, "AInTemplPts");
    // Item i shows the value with i digits after the decimal comma, from 10000 to 1,0000.
    AInTemplPts->addItems({"10000", "1000,0", "100,00", "10,000", "1,0000"});
    auto* labelPost = Ain7Named<QLabel>(SheetTypPrep, "LabelAInTemplPost", "Jednotka:");
    AInTemplPost = Ain7Named<QLineEdit>(SheetTypPrep, "AInTemplPost");
    AInTemplPost->setFixedWidth(80);
    VSTLinear = Ain7Table(SheetTypPrep, "VSTLinear");
    // Five columns; only columns 0 and 3 get captions here, the other heads belong to the input
    // and TranslateColumns keeps whatever they hold.
    SetTreeColumns(VSTLinear, {Czech("Vstup"), QString(), QString(), Czech("Uživatelské"), QString()});
    VSTLinear->header()->setStretchLastSection(false);
    // The two value columns share the spare width; columns 1, 2 and 4 keep fixed widths of 44, 12
    // and 56 pixels.
    VSTLinear->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    VSTLinear->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    VSTLinear->setColumnWidth(1, 44);
    VSTLinear->setColumnWidth(2, 12);
    VSTLinear->setColumnWidth(4, 56);
    SBtnLinearAdd = Ain7Named<QPushButton>(SheetTypPrep, "SBtnLinearAdd", "Přidat bod");
    SBtnLinearRem = Ain7Named<QPushButton>(SheetTypPrep, "SBtnLinearRem", "Odebrat bod");

    auto* format = new QGridLayout;
    format->addWidget(labelKind, 0, 0);
    format->addWidget(ComboAinKind, 0, 1, 1, 3);
    format->addWidget(labelPts, 1, 0);
    format->addWidget(AInTemplPts, 1, 1);
    format->addWidget(labelPost, 1, 2);
    format->addWidget(AInTemplPost, 1, 3);
    format->setColumnStretch(1, 1);
    auto* linearButtons = new QVBoxLayout;
    linearButtons->addWidget(SBtnLinearAdd);
    linearButtons->addWidget(SBtnLinearRem);
    linearButtons->addStretch(1);
    auto* linear = new QHBoxLayout;
    linear->addWidget(VSTLinear, 1);
    linear->addLayout(linearButtons);
    auto* first = new QVBoxLayout(SheetTypPrep);
    first->addLayout(format);
    first->addLayout(linear, 1);

    // --- states and transitions ----------------------------------------------
    VSTLevStat = Ain7Table(SheetEvents, "VSTLevStat");
    VSTLevStat->setHeaderHidden(true);
    SetTreeColumns(VSTLevStat, {QString()});
    SBtnLevelAdd = Ain7Named<QPushButton>(SheetEvents, "SBtnLevelAdd", "Přidat stav");
    SBtnLevelRem = Ain7Named<QPushButton>(SheetEvents, "SBtnLevelRem", "Odebrat stav");
    auto* labelName = Ain7Named<QLabel>(SheetEvents, "LabelStateName", "Jméno stavu:");
    EditStateName1 = Ain7Named<QLineEdit>(SheetEvents, "EditStateName1");
    auto* labelLevel = Ain7Named<QLabel>(SheetEvents, "LabelLevel", "Úroveň:");
    LabelPrefixSta = Ain7Named<QLabel>(SheetEvents, "LabelPrefixSta");
    EditLevel = Ain7NumberEdit(SheetEvents, "EditLevel", 80);
    LabelPostfixSta = Ain7Named<QLabel>(SheetEvents, "LabelPostfixSta");
    auto* labelHyst = Ain7Named<QLabel>(SheetEvents, "LabelHyst", "Hystereze:");
    EditHyst = Ain7NumberEdit(SheetEvents, "EditHyst", 80);
    auto* labelDelays = Ain7Named<QLabel>(SheetEvents, "LabelDelays", "Zpoždění (h:m:s):");
    auto* labelUp = Ain7Named<QLabel>(SheetEvents, "LabelDelayUp", "Nahoru:");
    EditDelayUp1 = Ain7NumberEdit(SheetEvents, "EditDelayUp1", 44);
    EditDelayUp2 = Ain7NumberEdit(SheetEvents, "EditDelayUp2", 32);
    EditDelayUp3 = Ain7NumberEdit(SheetEvents, "EditDelayUp3", 44);
    AInActionUp = Ain7Named<QToolButton>(SheetEvents, "AInActionUp");
    auto* labelDown = Ain7Named<QLabel>(SheetEvents, "LabelDelayDown", "Dolů:");
    EditDelayDown1 = Ain7NumberEdit(SheetEvents, "EditDelayDown1", 44);
    EditDelayDown2 = Ain7NumberEdit(SheetEvents, "EditDelayDown2", 32);
    EditDelayDown3 = Ain7NumberEdit(SheetEvents, "EditDelayDown3", 44);
    AInActionDown = Ain7Named<QToolButton>(SheetEvents, "AInActionDown");
    for (QToolButton* b : {AInActionUp, AInActionDown}) {
        b->setIconSize(QSize(kQV6GlyphSize, kQV6GlyphSize));
        b->setEnabled(false);
    }

    auto* stateButtons = new QHBoxLayout;
    stateButtons->addWidget(SBtnLevelAdd);
    stateButtons->addWidget(SBtnLevelRem);
    stateButtons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(VSTLevStat, 1);
    left->addLayout(stateButtons);
    auto* edits = new QGridLayout;
    edits->addWidget(labelName, 0, 0);
    edits->addWidget(EditStateName1, 0, 1, 1, 5);
    // The input's prefix stands right before the level's field, at the end
    // of the captions' column: the field starts where those below it start.
    auto* levelCaption = new QHBoxLayout;
    levelCaption->addWidget(labelLevel);
    levelCaption->addStretch(1);
    levelCaption->addWidget(LabelPrefixSta);
    edits->addLayout(levelCaption, 1, 0);
    auto* level = new QHBoxLayout;
    level->addWidget(EditLevel);
    level->addWidget(LabelPostfixSta);
    level->addStretch(1);
    edits->addLayout(level, 1, 1, 1, 5);
    edits->addWidget(labelHyst, 2, 0);
    // The hysteresis field spans two columns but stays left-aligned, so it keeps its fixed
    // 80-pixel width.
    edits->addWidget(EditHyst, 2, 1, 1, 2, Qt::AlignLeft);
    edits->addWidget(labelDelays, 3, 0, 1, 6);
    edits->addWidget(labelUp, 4, 0);
    edits->addWidget(EditDelayUp1, 4, 1);
    edits->addWidget(EditDelayUp2, 4, 2);
    edits->addWidget(EditDelayUp3, 4, 3);
    edits->addWidget(AInActionUp, 4, 4);
    edits->addWidget(labelDown, 5, 0);
    edits->addWidget(EditDelayDown1, 5, 1);
    edits->addWidget(EditDelayDown2, 5, 2);
    edits->addWidget(EditDelayDown3, 5, 3);
    edits->addWidget(AInActionDown, 5, 4);
    // Column 5 takes the spare width and row 6 the spare height, so the fields stay packed at the
    // top left.
    edits->setColumnStretch(5, 1);
    edits->setRowStretch(6, 1);
    auto* second = new QHBoxLayout(SheetEvents);
    second->addLayout(left, 1);
    second->addLayout(edits, 1);

    BtnClose = Ain7Named<QPushButton>(this, "BtnClose", "Zavřít");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnClose);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(PageControl1, 1);
    main->addLayout(bottom);

    // The layout sets the least size: every caption shows whole in every
    // language.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setSizePolicy(QSizePolicy::Minimum, label->sizePolicy().verticalPolicy());
    }
    // Comes only after every control is created and named, so lookups by name from here on find
    // them; the placement is restored last, over the finished layout.
    TakeControls();
    if (appInfo_) appInfo_->LoadFormPlacement(this, false, false);
}

TFormAnaIn7::~TFormAnaIn7() {
    // The form logic's teardown runs while the controls still exist; the placement is saved
    // afterwards, and appInfo_, a QPointer, is null if its object is already gone.
    FormDestroy();
    if (appInfo_) appInfo_->SaveFormPlacement(this);
}

TControlPtr<ITextControl> TFormAnaIn7::Text(const std::string& name) {
    // A name resolves to a line edit when one carries it, otherwise to the label lookup's result.
    if (auto* edit = findChild<QLineEdit*>(ToQString(name))) return EditOf(edit);
    return LabelOf(findChild<QLabel*>(ToQString(name)));
}

TControlPtr<ITreeControl> TFormAnaIn7::Tree(const std::string& name) {
    return TreeOf(findChild<QTreeView*>(ToQString(name)));
}

TControlPtr<IButtonControl> TFormAnaIn7::Button(const std::string& name) {
    // QAbstractButton covers both the push buttons and the tool buttons, each wrapped with the QV6
    // glyph set.
    return ButtonOf(findChild<QAbstractButton*>(ToQString(name)), QV6Glyphs());
}

TControlPtr<IComboControl> TFormAnaIn7::Combo(const std::string& name) {
    return ComboOf(findChild<QComboBox*>(ToQString(name)));
}

std::string TFormAnaIn7::WindowText(const std::string& key, std::u32string_view builtIn) const {
    const VOrvLanguage* language = VOrvLanguage::ProcessInstance();
    const std::string def = BuiltInText(builtIn);
    // Reads the key from the active language's FormAnaIn7 section plus its forms suffix; with no
    // language object the built-in text is returned as it is.
    return language ? language->GetText("FormAnaIn7" + language->FormsSuffix(), key, def) : def;
}

void TFormAnaIn7::TranslateColumns() {
    // The unit and the postfix heads are the input's; the other two the
    // language's.
    if (!VSTLinear) return;
    const VOrvLanguage* language = VOrvLanguage::ProcessInstance();
    // The same section name WindowText uses; with no language object only the suffix is dropped.
    const std::string section = "FormAnaIn7" + (language ? language->FormsSuffix() : std::string());
    const auto caption = [&](int column, const char* czech) {
        const std::string def = FromQString(Czech(czech));
        return ToQString(language ? language->GetIndexedText(section, "VSTLinear", def, column) : def);
    };
    QStringList captions;
    // Starts from the current head of every column so the input's unit and postfix heads survive;
    // a table without a model contributes empty strings instead.
    for (int c = 0; c < qv7ai::kLinearColumns; ++c) {
        captions << (VSTLinear->model() ? VSTLinear->model()->headerData(c, Qt::Horizontal).toString() : QString());
    }
    captions[qv7ai::lcRaw] = caption(qv7ai::lcRaw, "Vstup");
    captions[qv7ai::lcUser] = caption(qv7ai::lcUser, "Uživatelské");
    SetTreeColumns(VSTLinear, captions);
}

void TFormAnaIn7::SetCaption(const std::string& caption) {
    // captioning_ is true only for this call, so changeEvent skips a title change that merely
    // names the input and schedules no further translation pass for it.
    captioning_ = true;
    setWindowTitle(ToQString(caption));
    captioning_ = false;
}

void TFormAnaIn7::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange && !captioning_) {
        // The title comes first; the rest of the form once the loop turns.
        TranslateColumns();
        QTimer::singleShot(0, this, [this] {
            TranslateColumns();
            Retranslated();
        });
    }
    QWidget::changeEvent(event);
}

void TFormAnaIn7::showEvent(QShowEvent* event) {
    // Headers are refreshed before every show, so a window reopened after a language change shows
    // current captions.
    TranslateColumns();
    QWidget::showEvent(event);
}

void TFormAnaIn7::ShowWindow() {
    // Over the frame whose button opened it; without a place of its own,
    // in its middle.
    QWidget* opener = OpenerWindow();
    ShowOver(this, opener ? opener : parentWidget());
}

void TFormAnaIn7::HideWindow() { hide(); }

void TFormAnaIn7::closeEvent(QCloseEvent* event) {
    // FormClose runs before Qt's own close handling.
    FormClose();
    QWidget::closeEvent(event);
}

}  // namespace qv

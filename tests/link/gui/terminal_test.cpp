/*
 * Tests drive a VOrvTerminal through its Qt form. The Terminal fixture shows the window and
 * records each byte run passed to OnTermSendData. It finds controls by the default component name
 * plus a suffix. Output is batched, so reads call FlushOutput first. Key and Type deliver
 * synthetic press and release pairs straight to one widget, so only the scrolling test has to set
 * real focus. One test sends typed lines through a real port to a pseudo-terminal and reads them
 * back at the far end.
 */
#include "link/gui/terminal.h"

#include "core/gui/qt_text.h"
#include "link/gui/port_event_pump.h"
#include "tests/core/gui/qt_app.h"
#include "tests/platform/pty_pair.h"
#include "tests/test_util.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::RunLoopUntil;

// sendEvent delivers synchronously, so the effect can be checked as soon as Key returns. The text
// argument carries the character the terminal sees, such as "\r" for Return or "\x1A" for Ctrl+Z.
void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void Type(QWidget* target, const QString& text) {
    // The key code is the character's uppercase Unicode value, and the event text is the character
    // itself. For example, "s" becomes key 'S' with text "s".
    for (const QChar c : text) Key(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// A terminal with its window floating and shown, and what it sends.
struct Terminal {
    VOrvTerminal term;
    // One entry per OnTermSendData call, so a line and its ending arrive together, as in "AT\r".
    std::vector<std::string> sent;

    Terminal() {
        term.SetVisible(true);
        term.OnTermSendData = [this](VOrvTerminal* sender, const std::uint8_t* data, int count) {
            EXPECT_EQ(sender, &term);
            // The length is passed explicitly, so zero bytes inside the data are kept.
            sent.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(count));
        };
    }
    template <typename T>
    T* Control(const char* suffix) const {
        // This relies on the default name "VOrvTerminal1". After SetName, the lookups return null.
        return term.Form()->findChild<T*>(QString("VOrvTerminal1") + suffix);
    }
    QPlainTextEdit* Output() const { return Control<QPlainTextEdit>("_RichEdit"); }
    QLineEdit* TextLine() const { return Control<QLineEdit>("_ManualLine"); }
    QLineEdit* HexLine() const { return Control<QLineEdit>("_HexManualLine"); }
    // What the window shows, once it has shown everything added.
    QString Text() {
        // Without the flush, added text may still be waiting for the next refresh, and toPlainText
        // would miss it.
        term.FlushOutput();
        return Output()->toPlainText();
    }
    QColor ColorAt(int position) {
        term.FlushOutput();
        QTextCursor c(Output()->document());
        // A cursor's charFormat is that of the character before it. To read the character at
        // `position`, the cursor goes one place after it.
        c.setPosition(position + 1);  // the format of the character before
        return c.charFormat().foreground().color();
    }
    QString FirstVisibleLine() {
        term.FlushOutput();
        // A point just inside the viewport's top-left corner falls in the first visible block.
        return Output()->cursorForPosition(QPoint(2, 2)).block().text();
    }
    void Focus(QWidget* control) {
        term.Form()->activateWindow();
        // Both calls are made so the form becomes the active window; focus is only granted inside
        // an active window.
        QApplication::setActiveWindow(term.Form());
        control->setFocus();
        // Activation can complete later, so the loop runs until focus has actually arrived. The
        // ASSERT only ends Focus, not the calling test.
        ASSERT_TRUE(RunLoopUntil([&] { return control->hasFocus(); }));
    }
};

TEST(Terminal, ControlsAreNamedAfterTheComponent) {
    Terminal t;
    QWidget* form = t.term.Form();
    EXPECT_EQ(form->objectName(), "VOrvTerminal1_Form");
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Terminál"));
    // An empty text means the control shows nothing: an empty button or box caption, an empty
    // line, or a widget kind the loop below does not read.
    const std::pair<const char*, const char*> named[] = {
        {"_RichEdit", ""},         {"_ManualLine", ""},      {"_HexManualLine", ""},
        {"_RGroupMode", "Režim"},  {"_SendLinebutton", "Odeslat"}, {"_BtnDirect", "Přímo"},
        {"_Clear", "Vymazat"},     {"_BtnUndock", "Uvolnit okno"}, {"_DebugInTime", ""},
        {"_DebugOutTime", ""},
    };
    for (const auto& [suffix, text] : named) {
        auto* control = t.Control<QWidget>(suffix);
        ASSERT_NE(control, nullptr) << suffix;
        QString shown;
        // Only one of these casts matches a given control; any other kind leaves `shown` empty.
        if (auto* b = qobject_cast<QPushButton*>(control)) shown = b->text();
        if (auto* g = qobject_cast<QGroupBox*>(control)) shown = g->title();
        if (auto* e = qobject_cast<QLineEdit*>(control)) shown = e->text();
        EXPECT_EQ(shown, QString::fromUtf8(text)) << suffix;
    }
    EXPECT_EQ(t.Control<QPushButton>("_SendLinebutton")->toolTip(), QString::fromUtf8("Odeslat s odřádkováním"));
    // The mode group, the hex line and the timing fields start hidden.
    EXPECT_FALSE(t.Control<QWidget>("_RGroupMode")->isVisibleTo(form));
    EXPECT_FALSE(t.HexLine()->isVisibleTo(form));
    EXPECT_FALSE(t.Control<QWidget>("_DebugInTime")->isVisibleTo(form));

    t.term.SetCaption("Terminal");
    EXPECT_EQ(form->windowTitle(), "Terminal");

    // With the hex line the text line moves up and the output ends above it.
    const int textTop = t.TextLine()->y();
    t.term.SetShowHexEdit(true);
    EXPECT_TRUE(t.HexLine()->isVisibleTo(form));
    EXPECT_EQ(t.HexLine()->y(), textTop);
    // bottom() + 1 is the first row below a widget, and the next control starts 2 pixels further
    // down.
    EXPECT_EQ(t.TextLine()->geometry().bottom() + 1 + 2, t.HexLine()->y());
    EXPECT_EQ(t.Output()->geometry().bottom() + 1 + 2, t.TextLine()->y());

    t.term.SetName("Term");
    EXPECT_EQ(form->objectName(), "Term_Form");
    EXPECT_EQ(form->findChild<QPushButton*>("Term_Clear")->text(), "Vymazat");
    // Renaming renames every child as well; no object keeps the old prefix.
    EXPECT_EQ(form->findChildren<QObject*>(QRegularExpression("^VOrvTerminal1")).size(), 0);
}

TEST(Terminal, OutputIsPlainTextInTheLineTypesColours) {
    Terminal t;
    // The literal is split so the hex escape stops after 07; "\x07C" would be read as a single
    // escape.
    t.term.AddData("AB\x07" "C", 0);
    // Type 0 lines start with "+ ", and the unprintable byte appears as <#07>. Positions: 2 is
    // 'A', 4 is the '<' of the escape (blue), 9 is 'C'.
    EXPECT_EQ(t.Text(), "+ AB<#07>C");
    EXPECT_EQ(t.ColorAt(2), QColor(Qt::black));
    EXPECT_EQ(t.ColorAt(4), QColor(0, 0, 255));
    EXPECT_EQ(t.ColorAt(9), QColor(Qt::black));
    // What a device sends is never markup; raw texts are Windows-1250.
    t.term.AddLine("<b>x</b>&amp; \x8A\xE8", 6);
    t.term.AddData("<i>", 0);
    // Type 6 lines start with "E ", and the markup stays literal text. The new type 0 piece starts
    // a new line because the type changed.
    EXPECT_EQ(t.Text(), QString::fromUtf8("+ AB<#07>C\nE <b>x</b>&amp; Šč\n+ <i>"));
    // Position 12 is the space after "E " on the type 6 line, so it shows that line's colour.
    EXPECT_EQ(t.ColorAt(12), QColor(128, 0, 128));
    // Nothing while ignored or for nothing.
    t.term.IgnoreAddChars = true;
    // Data added while IgnoreAddChars is set is dropped, not queued.
    t.term.AddData("x", 0);
    t.term.IgnoreAddChars = false;
    t.term.AddData("", 1);
    // Neither the empty string nor the null pointer adds anything; the check below confirms the
    // text still ends as before.
    t.term.AddData(nullptr, 3, 1);
    EXPECT_TRUE(t.Text().endsWith("+ <i>"));
    t.term.ClearTerminal();
    EXPECT_EQ(t.Text(), "");
    // Clearing also closes the open line, so "y" gets a fresh prefix instead of continuing.
    t.term.AddData("y", 0);  // no line open after clearing
    EXPECT_EQ(t.Text(), "+ y");
}

// A timing field shows once it has a time: never empty, never a name of
// its own.
TEST(Terminal, TimingFieldsShowTheTimeSinceTheLastTraffic) {
    Terminal t;
    auto* in = t.Control<QLineEdit>("_DebugInTime");
    auto* out = t.Control<QLineEdit>("_DebugOutTime");
    // Enabling the option does not show the fields until they have a time to display.
    t.term.SetDebugWindowsVisible(true);
    EXPECT_FALSE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    t.term.AddLine("status", 8);  // a status line times nothing
    EXPECT_FALSE(in->isVisible());
    t.term.AddData("r", 0);
    bool number = false;
    const int ms = in->text().toInt(&number);
    EXPECT_TRUE(number);
    // The first output counts from two seconds before the start, so the value is at least 2000.
    EXPECT_GE(ms, 2000);  // the first output counts from 2 s before the start
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    EXPECT_EQ(out->text(), "");
    t.term.AddData("s", 1);
    // Type 1 data fills the outgoing field. It has shown nothing until now.
    EXPECT_TRUE(out->text().toInt(&number) >= 0 && number);
    EXPECT_TRUE(out->isVisible());
    // Hidden with the option, times or not, and shown again with it.
    t.term.SetDebugWindowsVisible(false);
    EXPECT_FALSE(in->isVisible());
    EXPECT_FALSE(out->isVisible());
    t.term.AddData("r", 0);
    EXPECT_FALSE(in->isVisible());
    t.term.SetDebugWindowsVisible(true);
    EXPECT_TRUE(in->isVisible());
    EXPECT_TRUE(out->isVisible());
}

TEST(Terminal, AFullOutputKeepsItsNewestLinesInOneCut) {
    Terminal t;
    ASSERT_EQ(t.term.MaxLines(), 1100);
    // Zero lines and a negative character limit are both rejected, so the defaults of 1100 and
    // 65535 stay.
    t.term.SetMaxLines(0);  // refused
    t.term.SetMaxChars(-5);
    EXPECT_EQ(t.term.MaxLines(), 1100);
    EXPECT_EQ(t.term.MaxChars(), 65535);
    for (int i = 1; i <= 1099; ++i) t.term.AddLine(std::to_string(i), 8);
    t.term.AddData("1100", 8);
    // "1100" goes in as type 8 data; "1101" of type 0 then opens a line of its own, giving 1101
    // blocks.
    t.term.AddData("1101", 0);  // 1101 lines, the last one open
    t.term.FlushOutput();
    QTextDocument* doc = t.Output()->document();
    ASSERT_EQ(doc->blockCount(), 1101);
    int edits = 0;
    // Only changes that remove text are counted, so the appended line adds nothing to `edits`.
    QObject::connect(doc, &QTextDocument::contentsChange, [&](int, int removed, int) { edits += removed > 0; });
    t.term.AddData("new", 8);
    t.term.FlushOutput();
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(doc->blockCount(), 991);
    EXPECT_EQ(doc->firstBlock().text(), "E 112");
    EXPECT_EQ(doc->findBlockByNumber(989).text(), "+ 1101");
    EXPECT_EQ(doc->lastBlock().text(), "E new");
}

// Many small pieces cost the window one edit per refresh of the output.
TEST(Terminal, OutputIsShownSoonInOneEdit) {
    Terminal t;
    int edits = 0;
    QObject::connect(t.Output()->document(), &QTextDocument::contentsChange, [&] { ++edits; });
    // Alternating types 0 and 1 start a new line each time. Type 1 lines start with " - ".
    for (int i = 0; i < 100; ++i) t.term.AddData("ab", i % 2);
    t.term.AddLine("done", 8);
    // Nothing reaches the document until the event loop runs the refresh.
    EXPECT_EQ(edits, 0);
    EXPECT_TRUE(RunLoopUntil([&] { return edits > 0; }));
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(t.Output()->toPlainText().startsWith("+ ab\n - ab\n+ ab"));
    // The trailing newline is there because AddLine closes its line.
    EXPECT_TRUE(t.Output()->toPlainText().endsWith(" - ab\nE done\n"));
    // A wrapped line goes on where the waiting text ends.
    t.term.ClearTerminal();
    t.term.AddData(std::string(600, 'x'), 0);
    t.term.AddData(std::string(600, 'y'), 0);
    EXPECT_EQ(t.Text().split('\n'),
              (QStringList{"+ " + QString(499, 'x'), QString(101, 'x') + QString(400, 'y'), QString(200, 'y')}));
}

TEST(Terminal, AReaderKeepsTheViewOtherwiseTheOutputFollowsTheEnd) {
    Terminal t;
    // 150 lines fit, but the 210 added below exceed 200 and force the oldest lines out.
    t.term.SetMaxLines(200);
    for (int i = 0; i < 150; ++i) t.term.AddLine("line " + std::to_string(i), 8);
    t.term.FlushOutput();
    QScrollBar* bar = t.Output()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());

    // The output has focus here, which is what makes the terminal keep the reader's view.
    t.Focus(t.Output());
    bar->setValue(40);
    QTextCursor select(t.Output()->document()->findBlockByNumber(45));
    select.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    t.Output()->setTextCursor(select);
    // The value is set again because setTextCursor may have scrolled the view to the selected
    // block.
    bar->setValue(40);
    const QString first = t.FirstVisibleLine();
    ASSERT_EQ(first, "E line 40");
    // A flush after every line makes each one its own refresh, so the view is kept across several
    // cuts.
    for (int i = 150; i < 210; ++i) {  // arriving over several refreshes
        t.term.AddLine("line " + std::to_string(i), 8);
        t.term.FlushOutput();
    }
    // The bar's value drops because lines above the view were removed, yet the same line stays on
    // top.
    EXPECT_LT(bar->value(), 40);  // the lines above it were cut
    EXPECT_EQ(t.FirstVisibleLine(), first);
    EXPECT_EQ(t.Output()->textCursor().selectedText(), "E line 45");

    // Without the focus the view follows the newest text.
    t.Focus(t.TextLine());
    t.term.AddLine("last", 8);
    t.term.FlushOutput();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(t.Output()->textCursor().hasSelection());
}

TEST(Terminal, ScrollKeysWorkFromEveryControl) {
    Terminal t;
    t.term.SetShowHexEdit(true);
    t.term.SetDebugWindowsVisible(true);
    for (int i = 0; i < 300; ++i) t.term.AddLine(std::to_string(i), 8);
    t.term.FlushOutput();
    QScrollBar* bar = t.Output()->verticalScrollBar();
    // Only direct children of the form; the hex line and the timing fields were enabled so they
    // are counted too.
    const QList<QWidget*> controls = t.term.Form()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(controls.size(), 10);
    for (QWidget* control : controls) {
        // From 100: Down gives 101, Up twice gives 99, then PageDown and PageUp move by one page
        // step and back.
        bar->setValue(100);
        Key(control, Qt::Key_Down);
        EXPECT_EQ(bar->value(), 101) << control->objectName().toStdString();
        Key(control, Qt::Key_Up);
        Key(control, Qt::Key_Up);
        EXPECT_EQ(bar->value(), 99) << control->objectName().toStdString();
        Key(control, Qt::Key_PageDown);
        EXPECT_EQ(bar->value(), 99 + bar->pageStep()) << control->objectName().toStdString();
        Key(control, Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), 99) << control->objectName().toStdString();
    }
    // The scroll keys are consumed, so nothing is typed into the text line.
    EXPECT_EQ(t.TextLine()->text(), "");  // consumed, not typed
}

TEST(Terminal, Sending) {
    struct Case {
        const char* name;
        std::function<void(Terminal&)> keys;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"Enter ends the line with CR",
         [](Terminal& t) {
             Type(t.TextLine(), "AT");
             // Return sends the line and CR together as one piece.
             Key(t.TextLine(), Qt::Key_Return, Qt::NoModifier, "\r");
         },
         {"AT\r"}},
        {"Ctrl+Z ends it with 1A",
         [](Terminal& t) {
             Type(t.TextLine(), "sms");
             // Ctrl+Z ends the line with 0x1A instead of CR.
             Key(t.TextLine(), Qt::Key_Z, Qt::ControlModifier, "\x1A");
         },
         {"sms\x1A"}},
        {"Esc ends it with 1B, and the next line with CR again",
         [](Terminal& t) {
             Type(t.TextLine(), "a");
             Key(t.TextLine(), Qt::Key_Escape, Qt::NoModifier, "\x1B");
             Type(t.TextLine(), "b");
             // The button sends with CR, so Esc's 0x1B ending does not carry over to the next
             // line.
             t.Control<QPushButton>("_SendLinebutton")->click();
         },
         {"a\x1B", "b\r"}},
        {"Enter in the hex line sends its bytes alone",
         [](Terminal& t) {
             Type(t.HexLine(), "1B");
             // The hex line sends only its own bytes, with no line ending added.
             Key(t.HexLine(), Qt::Key_Return, Qt::NoModifier, "\r");
         },
         {"\x1B"}},
        {"the direct button sends no line end",
         [](Terminal& t) {
             Type(t.TextLine(), "AT");
             t.Control<QPushButton>("_BtnDirect")->click();
         },
         {"AT"}},
        {"typing in the output or on a button goes to the text line",
         [](Terminal& t) {
             Type(t.Output(), "A");
             Type(t.Control<QPushButton>("_SendLinebutton"), "T");
             // Keys sent to the output or a button go to the text line, and keypad Enter ends the
             // line just as Return does.
             Key(t.Output(), Qt::Key_Enter, Qt::KeypadModifier, "\r");
         },
         {"AT\r"}},
    };
    for (const Case& c : cases) {
        Terminal t;
        // The hex line is shown so that every case can use it.
        t.term.SetShowHexEdit(true);
        c.keys(t);
        EXPECT_EQ(t.sent, c.sent) << c.name;
        // Every way of sending leaves both lines empty.
        EXPECT_EQ(t.TextLine()->text(), "") << c.name;
        EXPECT_EQ(t.HexLine()->text(), "") << c.name;
    }
}

TEST(Terminal, TheSendLinesMirrorEachOther) {
    Terminal t;
    t.term.SetShowHexEdit(true);
    t.TextLine()->setText("AT");
    // Each byte shows as two hex digits and a space: 'A' is 41, 'T' is 54.
    EXPECT_EQ(t.HexLine()->text(), "41 54 ");
    t.HexLine()->setText("4F 4b x");
    // Lowercase hex is accepted. The token "x" is not hex and passes through as the character
    // itself.
    EXPECT_EQ(t.TextLine()->text(), "OKx");
    Type(t.TextLine(), "!");
    // Rewriting normalizes the hex to uppercase and encodes the 'x' as 78 and the '!' as 21.
    EXPECT_EQ(t.HexLine()->text(), "4F 4B 78 21 ");
    // Esc in the hex line empties both.
    Key(t.HexLine(), Qt::Key_Escape, Qt::NoModifier, "\x1B");
    EXPECT_EQ(t.TextLine()->text(), "");
    EXPECT_TRUE(t.sent.empty());
    // Without a handler sending only clears the lines.
    t.term.OnTermSendData = nullptr;
    Type(t.TextLine(), "AT");
    Key(t.TextLine(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(t.TextLine()->text(), "");
    EXPECT_EQ(t.HexLine()->text(), "");

    t.TextLine()->setText("abc");
    t.TextLine()->setSelection(0, 2);
    // ResetEditCarets removes the selection and puts each caret at the end of its line: position 3
    // for "abc".
    t.term.ResetEditCarets();
    EXPECT_FALSE(t.TextLine()->hasSelectedText());
    EXPECT_EQ(t.TextLine()->cursorPosition(), 3);
    EXPECT_EQ(t.HexLine()->cursorPosition(), t.HexLine()->text().size());
}

// What is typed reaches the far end of the line, byte for byte.
TEST(Terminal, TypedLinesReachTheDevice) {
    test::PtyPair pty;
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    port.SetCommPort(pty.SlavePath());
    TPortEventPump pump(port);
    // The port opens the slave side, and the test reads whatever arrives at the master.
    ASSERT_TRUE(port.Open()) << port.LastError();
    Terminal t;
    t.term.SetShowHexEdit(true);
    t.term.OnTermSendData = [&](VOrvTerminal*, const std::uint8_t* data, int count) {
        // The ASSERT fails the test but returns only from this handler.
        ASSERT_TRUE(port.Send(data, static_cast<std::uint32_t>(count)));
    };
    Type(t.TextLine(), "AT");
    Key(t.TextLine(), Qt::Key_Return, Qt::NoModifier, "\r");
    Type(t.TextLine(), "x");
    Key(t.TextLine(), Qt::Key_Z, Qt::ControlModifier, "\x1A");
    Type(t.TextLine(), "y");
    Key(t.TextLine(), Qt::Key_Escape, Qt::NoModifier, "\x1B");
    Type(t.HexLine(), "1B 00");
    Key(t.HexLine(), Qt::Key_Return, Qt::NoModifier, "\r");

    // The length is given because the data ends in a zero byte, which a plain C string would drop.
    // The 9 bytes are AT CR, x 1A, y 1B, then 1B 00 from the hex line.
    const std::string expected("AT\rx\x1Ay\x1B\x1B\x00", 9);
    std::string got;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (got.size() < expected.size() && std::chrono::steady_clock::now() < end) {
        pollfd p{pty.Master(), POLLIN, 0};
        // Each poll waits up to 100 ms, so the loop can check the ten-second limit between reads.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        const ssize_t n = ::read(pty.Master(), buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, expected);
}

TEST(Terminal, DocksIntoAPageControlAndFloatsBack) {
    QTabWidget tabs;
    // The tab widget starts with one page, so docking shows up as a count of 2.
    tabs.addTab(new QWidget, "Frame");
    tabs.show();
    Terminal t;
    t.term.SetCaption("Terminal");
    t.term.SetFormLeft(120);
    t.term.SetFormTop(80);
    QWidget* form = t.term.Form();
    auto* undock = t.Control<QPushButton>("_BtnUndock");
    // The undock button is only enabled while docked.
    EXPECT_FALSE(undock->isEnabled());

    t.term.SetParentPageControl(&tabs);
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(tabs.widget(1)->isAncestorOf(form));
    // The new page takes the terminal's caption as its tab text.
    EXPECT_EQ(tabs.tabText(1), "Terminal");
    EXPECT_TRUE(undock->isEnabled());
    EXPECT_TRUE(t.term.Docked());
    t.term.AddData("still works", 8);
    EXPECT_EQ(t.Text(), "E still works");

    undock->click();
    EXPECT_FALSE(t.term.Docked());
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    // Floating again puts the window back at the stored 120, 80.
    EXPECT_EQ(form->pos(), QPoint(120, 80));
    EXPECT_FALSE(undock->isEnabled());
    form->move(200, 150);
    // Moving the window updates the stored position.
    EXPECT_EQ(t.term.FormLeft(), 200);
    EXPECT_EQ(t.term.FormTop(), 150);

    // Docked again, the floating place is remembered; without a page
    // control the window floats whatever Docked says.
    t.term.SetDocked(true);
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(t.term.FormLeft(), 200);
    // Removing the page control floats the window at its last place, while Docked stays true.
    t.term.SetParentPageControl(nullptr);
    EXPECT_EQ(tabs.count(), 1);
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->pos(), QPoint(200, 150));
    EXPECT_TRUE(t.term.Docked());
    EXPECT_FALSE(undock->isEnabled());
    EXPECT_TRUE(t.term.IsTerminalForm(form));
    EXPECT_FALSE(t.term.IsTerminalForm(&tabs));
}

// The stored properties take effect together once they are all read.
TEST(Terminal, LoadingAppliesTheStoredProperties) {
    QWidget mainWindow;
    QFont font("Sans", 13);
    // The form takes this font from its owner once loading ends, as checked below.
    mainWindow.setFont(font);
    QTabWidget tabs;
    tabs.show();
    for (const bool docked : {true, false}) {
        VOrvTerminal term(&mainWindow);
        // Properties set between BeginLoad and Loaded are only stored: the form stays hidden and
        // no page is added until Loaded.
        term.BeginLoad();
        term.SetParentPageControl(&tabs);
        term.SetDocked(docked);
        term.SetVisible(true);
        term.SetShowHexEdit(true);
        term.SetDebugWindowsVisible(true);
        term.SetFormLeft(900);  // beyond the 1024 x 740 screen's right edge
        term.SetFormTop(100);
        QWidget* form = term.Form();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(tabs.count(), 0);
        term.Loaded();
        EXPECT_EQ(tabs.count(), docked ? 1 : 0);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->findChild<QWidget*>("VOrvTerminal1_HexManualLine")->isVisible());
        // The timing fields wait for a time to show.
        auto* timing = form->findChild<QWidget*>("VOrvTerminal1_DebugInTime");
        EXPECT_FALSE(timing->isVisible());
        term.AddData("r", 0);
        EXPECT_TRUE(timing->isVisible());
        EXPECT_EQ(form->font(), font);
        if (!docked) {
            // The window is moved left so its frame ends within the screen, while the top of 100
            // is kept.
            EXPECT_LE(form->frameGeometry().right(), 1023);
            EXPECT_EQ(form->y(), 100);
        }
    }
}

TEST(Terminal, ClosingTheFloatingWindow) {
    struct Case {
        TTermCloseAction action;
        bool docked, visible, gone, minimized;
    };
    // Columns: close action, then expected docked, visible, deleted and minimized.
    const Case cases[] = {
        {trmcaDock, true, true, false, false},
        {trmcaHide, false, false, false, false},
        {trmcaFree, false, false, true, false},
        {trmcaMinimize, false, true, false, true},
    };
    for (const Case& c : cases) {
        QTabWidget tabs;
        tabs.show();
        Terminal t;
        t.term.SetParentPageControl(&tabs);
        t.term.SetDocked(false);
        t.term.TermCloseAction = c.action;
        // A QPointer becomes null when the form is deleted, which reveals the trmcaFree case.
        QPointer<QWidget> form = t.term.Form();
        form->close();
        // Deferred deletions are processed here so that a deleteLater takes effect before the
        // checks.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.gone) << c.action;
        EXPECT_EQ(t.term.Form() == nullptr, c.gone) << c.action;
        if (c.gone) {
            // With the form gone, adding and clearing still return without showing anything.
            t.term.AddLine("nobody reads this", 8);  // does nothing
            t.term.ClearTerminal();
            continue;
        }
        EXPECT_EQ(tabs.count() == 1, c.docked) << c.action;
        EXPECT_EQ(form->isVisible(), c.visible) << c.action;
        EXPECT_EQ(t.term.Visible(), c.visible) << c.action;
        EXPECT_EQ((form->windowState() & Qt::WindowMinimized) != 0, c.minimized) << c.action;
    }
}

TEST(Terminal, LogFile) {
    test::TempDir dir;
    Terminal t;
    t.term.SetLogFileName((dir / "terminal.log").string());
    t.term.AddData("AB\x07", 0);
    t.term.AddLine("ok", 8);
    t.term.SetLogFileName("");
    // The log holds the same lines as the window, each ending in CRLF, after two leading CRLFs.
    EXPECT_EQ(test::ReadFile(dir / "terminal.log"), "\r\n\r\n+ AB<#07>\r\nE ok\r\n");
}

}  // namespace
}  // namespace qv

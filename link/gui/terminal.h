// The terminal: a component that owns a window showing the link traffic and
// the program's status lines in colour, with a send line for text or
// hexadecimal bytes. The window docks as a page into a page control that the
// device frame offers, or floats.
//
// The output is plain text with character formats: nothing a device sends is
// ever taken as markup. What the text looks like is decided Qt-free by
// link/terminal_text.h; this class inserts it, trims the output and keeps the
// view of a reader who scrolled or selected.
#pragma once

#include "link/terminal_log.h"
#include "link/terminal_text.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class TTerminalForm;

enum TTermCloseAction : std::uint8_t { trmcaDock, trmcaHide, trmcaFree, trmcaMinimize };

class VOrvTerminal : public QObject {
    Q_OBJECT

public:
    using TTermSendData = std::function<void(VOrvTerminal* Sender, const std::uint8_t* Data, int Count)>;

    // Builds the window, hidden. Owner: the main window, whose font the
    // window takes and above which it floats (may be none).
    explicit VOrvTerminal(QWidget* Owner = nullptr, const std::string& Name = "VOrvTerminal1");
    // Undocks and frees the window.
    ~VOrvTerminal() override;

    // The component's name N; the controls are named N + "_Form",
    // N + "_RichEdit" and so on, and the window's name keys its stored
    // placement. Renaming keeps their texts.
    std::string Name() const;
    void SetName(const std::string& Name);

    // Stored properties: between BeginLoad and Loaded the window is neither
    // docked nor shown; Loaded places, docks and shows it as they say.
    void BeginLoad() { loading_ = true; }
    void Loaded();

    // ---- properties
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    // Shows the two timing fields, each once it has a time; while set, the
    // output is repainted after every change.
    bool DebugWindowsVisible() const { return debugWindowsVisible_; }
    void SetDebugWindowsVisible(bool Value);
    // Docked into ParentPageControl (when one is set), else floating.
    bool Docked() const;
    void SetDocked(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // While set, output calls are ignored.
    bool IgnoreAddChars = false;
    // The floating position and size (read from the window while it floats).
    int FormLeft() const;
    int FormTop() const;
    int FormWidth() const;
    int FormHeight() const;
    void SetFormLeft(int Value);
    void SetFormTop(int Value);
    void SetFormWidth(int Value);
    void SetFormHeight(int Value);
    // Limits of the output; values of 0 or less are refused.
    int MaxLines() const { return maxLines_; }
    void SetMaxLines(int Value);
    int MaxChars() const { return maxChars_; }
    void SetMaxChars(int Value);
    int MaxCharsPerLine() const { return text_.MaxCharsPerLine; }
    void SetMaxCharsPerLine(int Value) { text_.MaxCharsPerLine = Value; }
    QTabWidget* ParentPageControl() const { return pageControl_; }
    void SetParentPageControl(QTabWidget* Value);
    TTermCloseAction TermCloseAction = trmcaDock;
    TTermShowOptions ShowOptions() const { return text_.ShowOptions; }
    void SetShowOptions(TTermShowOptions Value) { text_.ShowOptions = Value; }
    bool ShowHexEdit() const { return showHexEdit_; }
    void SetShowHexEdit(bool Value);
    // The optional log file of the output (a path); none by default.
    const std::string& LogFileName() const { return logFileName_; }
    void SetLogFileName(const std::string& Value);
    std::int64_t LogFileMaxLen = 1000000;

    // Receives the bytes to send.
    TTermSendData OnTermSendData;

    // ---- output (nothing for an empty text, while IgnoreAddChars is set, or
    // once the window is gone)
    // Data: Windows-1250 text or bytes, rendered as the line type says.
    void AddData(std::string_view Data, int LineType);
    void AddData(const void* Data, int Count, int LineType);
    void EndLine();
    void AddLine(std::string_view Text, int LineType);
    // Empties the output; no line is open and every line counter is 0.
    void ClearTerminal();
    // What the output calls add is shown in one edit at the next turn of the
    // event loop, at most 25 times a second (at once when much waits): a
    // flood of small pieces costs the window one layout and one repaint per
    // refresh, not one per piece. This shows it now.
    void FlushOutput();

    // Whether Object is the terminal window.
    bool IsTerminalForm(const QObject* Object) const;
    // Both send lines lose their selection and get the caret at their end.
    void ResetEditCarets();
    // The window; none once it was destroyed by other means.
    QWidget* Form() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TTerminalForm;

    // What TrimOutput saw and did, for RestoreOutputView.
    struct TOutputView {
        bool HadFocus = false;
        int Anchor = 0;
        int Position = 0;
        int FirstLine = 0;
        int Column = 0;
        int RemovedChars = 0;
        int RemovedLines = 0;
    };

    void BuildForm(QWidget* owner);
    void NameControls();
    void LayOutControls();
    void LayOutSendLines();
    void ApplyDocking();
    void ApplyVisible();
    void FormGone();
    bool FormClosing();
    void NoteFloatingGeometry();
    bool Floating() const;

    int LastLineLength() const;
    void Pend(std::string_view Text, TColor Color);
    TOutputView TrimOutput(int Length);
    void Insert(const TTermOutput& Output);
    void RestoreOutputView(const TOutputView& View);
    void RepaintOutput();
    const QTextCharFormat& Format(TColor Color);

    bool RouteTerminalKey(QKeyEvent* Key);
    bool ScrollKey(QKeyEvent* Key);
    void SendWithTerminator();
    void SendDirect();
    void Send(bool WithEnd);
    void TextLineChanged();
    void HexLineChanged();

    QPointer<QWidget> owner_;
    QPointer<TTerminalForm> form_;
    // Valid while form_ is: they are its children.
    QPlainTextEdit* output_ = nullptr;
    QLineEdit* textLine_ = nullptr;
    QLineEdit* hexLine_ = nullptr;
    QGroupBox* modeGroup_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* directButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* undockButton_ = nullptr;
    QLineEdit* inTime_ = nullptr;
    QLineEdit* outTime_ = nullptr;
    // The page of the page control that holds the docked window.
    QPointer<QWidget> page_;
    QPointer<QTabWidget> pageControl_;

    // Characters that wait for the next refresh at most; more are shown at once.
    static constexpr int kMaxPending = 65536;
    // The least time in ms between two refreshes of the output.
    static constexpr qint64 kFlushInterval = 40;

    TTerminalText text_;
    TTermOutput pending_;   // output not yet in the window
    int pendingTail_ = -1;  // characters after its last line end; -1 without one
    QTimer flushTimer_;
    QElapsedTimer sinceFlush_;
    TTerminalLog log_;
    std::map<TColor, QTextCharFormat> formats_;
    std::string caption_ = "Terminal";
    std::string logFileName_;
    bool loading_ = false;
    bool debugWindowsVisible_ = false;
    bool docked_ = true;
    bool visible_ = false;
    bool showHexEdit_ = false;
    int formLeft_ = 500, formTop_ = 300, formWidth_ = 400, formHeight_ = 450;
    int maxLines_ = 1100;
    int maxChars_ = 65535;
    TTermLineEnd pendingEnd_ = TTermLineEnd::Enter;
    int mirroring_ = 0;  // guards the two send lines against updating each other
};

}  // namespace qv

// What an unattended run (/WRITE=, /READ=) does in place of every window that
// would wait for a person: each question has a fixed answer, and each box and
// queued message goes to the standard error output as one line. The run ends
// with exit code 1 (success), 2 (failure, always with its reason on the
// standard error output) or 3 (interrupted, or closed with no result).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "app/shell.h"
#include "core/message_box.h"
#include "core/message_sink.h"
#include "core/text_source.h"

namespace qv {

enum TExitCode : int {
    kExitSuccess = 1,
    kExitFailure = 2,
    kExitInterrupted = 3,
};

// Why an unattended run failed.
enum class TRunFailure {
    FileNotLoaded,   // the /WRITE= file could not be loaded
    NoFileNamed,     // /WRITE= names no file
    FolderNamed,     // /WRITE= names a folder
    PortNotOpened,   // the port could not be opened
    DeviceRefused,   // the device found is not one the configuration may go to
    NotConnected,    // a device was found, but the connection to it did not come about
    LinkLost,        // the port or the modem call was lost
    ModemCallFailed, // the modem call to the device did not come about
    NothingFound,    // a detection cycle ended with no device
    TransferFailed,  // the read or write itself failed
};

// One line of English naming the reason, for the standard error output of
// a run without a language.
std::string_view RunFailureText(TRunFailure reason);

// The boxes of an unattended run, by what they ask.
enum class TUnattendedBox {
    LoadOther,       // a loaded file of another device or major version
    ConnectOther,    // another device, another version, a newer one
    Refusal,         // not supported, older, import only: refused
    Call,            // whether to dial the stored number (no /PHONE=)
    Password,        // whether to send the stored station password
    OptionsWindow,   // the options window (first run, number, password)
    SaveQuestion,    // the save question at close
    Message,         // error and information boxes, queued messages
};

// The answer a box gets in an unattended run, given its button flags:
// a loaded file is taken (Yes), the stored password is used (Yes), the save
// question is No (the user's file is never rewritten), every other question
// gets its refusal (Cancel where there is one, else No), a message OK.
// The options window is never opened: its answer is IDCANCEL.
int UnattendedAnswer(TUnattendedBox box, unsigned flags);

// Tells which box a question is from its text: the texts of the keys
// "DoYouWantPass", "CfgChanged"/"CfgChangedFile" and
// "LoadingDiffEep1"/"LoadingDiffEepV1" of section "Texts" (their built-in
// texts where the language has none) single out theirs; any other question
// is a refusal, a box without a question (OK only) a message.
TUnattendedBox ClassifyBox(const std::string& text, unsigned flags, const ITextSource& texts);

// A box text (Windows-1250, with line breaks) as one UTF-8 line.
std::string OneLine(std::string_view text);

// The exit code of the run, and the lines it writes. The first end counts:
// later ones (a close after the transfer ended) change nothing.
class TUnattendedRun {
public:
    explicit TUnattendedRun(std::ostream& err) : err_(err) {}

    // The run's own words (reasons, "interrupted", answers) come from the
    // language from here, as its boxes and messages do: one run speaks one
    // language. Without it they are English.
    void SetTexts(const ITextSource* texts) { texts_ = texts; }

    // The run is unattended from here: closed now, it ends with code 3.
    void Begin() { active_ = true; }
    bool Active() const { return active_; }
    bool Ended() const { return ended_; }
    int ExitCode() const { return code_; }

    // A transfer or a step before it ended with `code`; a 2 without a reason
    // written yet gets the last reported error, else the transfer's failure.
    void End(int code);
    // A failure before any transfer, with its reason; `detail` is a file or
    // port name as the command line gave it, written as it is.
    void Fail(TRunFailure reason, std::string_view detail = {});
    // Abort, SIGINT, SIGTERM or the window closed; `why` in the language
    // (a signal's name, WindowClosedText()).
    void Interrupt(std::string_view why);
    // Why a run ends when its window is closed, in the language (UTF-8).
    std::string WindowClosedText() const;

    // A box or a message on the standard error output, a line for each of
    // its lines; errors are kept as the reason of a later code 2.
    void Line(std::string_view text, bool isError);
    // A question and the answer it got.
    void Answered(std::string_view text, int answer);
    // A line of the run's own, in the language: `key` of section "Texts",
    // `english` without a language.
    void Note(const char* key, std::string_view english);

private:
    // `key` of section "Texts" as one UTF-8 line; `english` without a
    // language.
    std::string Own(const char* section, const char* key, std::string_view english) const;
    std::string FailureText(TRunFailure reason) const;

    std::ostream& err_;
    const ITextSource* texts_ = nullptr;
    bool active_ = false;
    bool ended_ = false;
    int code_ = kExitInterrupted;
    std::string lastError_;
};

// The program's message box: the interactive one until the run becomes
// unattended, then answers by the table above and writes the question and its
// answer as one line.
class TUnattendedBoxes : public IMessageBox {
public:
    TUnattendedBoxes(TUnattendedRun& run, const ITextSource& texts, IMessageBox& interactive)
        : run_(run), texts_(texts), interactive_(interactive) {}
    int MessageBox(const std::string& text, unsigned flags) override;

private:
    TUnattendedRun& run_;
    const ITextSource& texts_;
    IMessageBox& interactive_;
};

// Error boxes and queued messages: the interactive windows until the run
// becomes unattended, then the standard error output only.
class TUnattendedMessages : public IMessageSink, public IMessageQueue {
public:
    TUnattendedMessages(TUnattendedRun& run, IMessageSink& sink, IMessageQueue& queue)
        : run_(run), sink_(sink), queue_(queue) {}
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowDeveloperError(const std::string& text) override;
    // Flags with the error icon (0x10 alone) count as errors.
    void Add(const std::string& text, const std::string& caption, unsigned flags) override;

private:
    TUnattendedRun& run_;
    IMessageSink& sink_;
    IMessageQueue& queue_;
};

// The options window: never opened in an unattended run (ShowModal answers
// false, as a cancelled window does); everything else is the window's.
class TUnattendedOptions : public IOptionsView {
public:
    TUnattendedOptions(TUnattendedRun& run, IOptionsView& window) : run_(run), window_(window) {}
    bool ReadCheckOption() const override { return window_.ReadCheckOption(); }
    int UserLevel() const override { return window_.UserLevel(); }
    bool SpoilCrcOption() const override { return window_.SpoilCrcOption(); }
    bool WriteFullOption() const override { return window_.WriteFullOption(); }
    std::string DefaultUserCode() const override { return window_.DefaultUserCode(); }
    std::string PhoneNumber() const override { return window_.PhoneNumber(); }
    std::string Password() const override { return window_.Password(); }
    bool ShowModal(TFocus focus) override;

private:
    TUnattendedRun& run_;
    IOptionsView& window_;
};

}  // namespace qv

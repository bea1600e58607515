/*
 * Carries out the unattended-run rules. ClassifyBox recognises a box by its buttons and text, and
 * UnattendedAnswer gives it its fixed answer. TUnattendedBoxes, TUnattendedMessages and
 * TUnattendedOptions send each box, message or options request to the interactive implementation
 * until TUnattendedRun is active, and after that to a line on the run's error stream.
 * TUnattendedRun holds the state they share: whether the run began, whether it ended, its exit
 * code, and the last error text, which End checks to decide whether a failure still needs a reason
 * line. Every text passes through OneLine, so each report stays a single UTF-8 line.
 */
#include "app/unattended.h"

#include <algorithm>

#include "app/save_question.h"
#include "core/codepage.h"
#include "core/format.h"
#include "core/utf8.h"

namespace qv {

namespace {

// Win32 message-box type field: the low nibble is the button set, so MB_OK and MB_YESNO are
// compared only after the icon bits are masked off.
constexpr unsigned kButtons = 0x0F;
// The icon nibble is compared for equality with MB_ICONERROR, not tested bit by bit:
// MB_ICONWARNING (0x30) also has the 0x10 bit set and must not count as an error.
constexpr unsigned kIcons = 0xF0;

// The key of section "Common" that names a button: its English word.
const char* AnswerName(int answer) {
    // Any other answer is logged as "?"; Answered still looks that up as a key of "Common", with
    // "?" as its default.
    switch (answer) {
        case IDOK: return "OK";
        case IDCANCEL: return "Cancel";
        case IDYES: return "Yes";
        case IDNO: return "No";
        default: return "?";
    }
}

// The key of section "Texts" of a failure's reason.
const char* FailureKey(TRunFailure reason) {
    switch (reason) {
        case TRunFailure::FileNotLoaded: return "RunFileNotLoaded";
        case TRunFailure::NoFileNamed: return "RunNoFileNamed";
        case TRunFailure::FolderNamed: return "RunFolderNamed";
        case TRunFailure::PortNotOpened: return "RunPortNotOpened";
        case TRunFailure::DeviceRefused: return "RunDeviceRefused";
        case TRunFailure::NotConnected: return "RunNotConnected";
        case TRunFailure::LinkLost: return "RunLinkLost";
        case TRunFailure::ModemCallFailed: return "RunModemCallFailed";
        case TRunFailure::NothingFound: return "RunNothingFound";
        case TRunFailure::TransferFailed: return "RunTransferFailed";
    }
    // Reached only for a value that is none of the listed enumerators; it falls back to the
    // generic transfer failure.
    return "RunTransferFailed";
}

// A file or port name as the command line gave it (its bytes are the
// system's, not a text of the program): control characters become '?', so
// that it stays on its line.
std::string AsGiven(std::string_view name) {
    // Only C0 controls and DEL are replaced, and bytes from 0x80 up pass unchanged, so a name in
    // any code page keeps its text. For example, "COM\n3" is written as "COM?3".
    std::string out(name);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // An empty prefix never matches, because substr(0, 0) would equal it for every text and turn
    // every question into a load question.
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// The English fallbacks. FailureText passes them as the default of the language key, so they also
// appear when a language lacks that key.
std::string_view RunFailureText(TRunFailure reason) {
    switch (reason) {
        case TRunFailure::FileNotLoaded: return "the configuration file could not be loaded";
        case TRunFailure::NoFileNamed: return "no configuration file is named";
        case TRunFailure::FolderNamed: return "a folder is named, not a configuration file";
        case TRunFailure::PortNotOpened: return "the port could not be opened";
        case TRunFailure::DeviceRefused: return "the device was refused";
        case TRunFailure::NotConnected: return "the device could not be connected";
        case TRunFailure::LinkLost: return "the link to the device was lost";
        case TRunFailure::ModemCallFailed: return "the modem call failed";
        case TRunFailure::NothingFound: return "no device answered";
        case TRunFailure::TransferFailed: return "the transfer failed";
    }
    return "failed";
}

int UnattendedAnswer(TUnattendedBox box, unsigned flags) {
    // For example, MB_YESNO | MB_ICONQUESTION leaves MB_YESNO here. A Refusal with those flags
    // then gets IDNO, and with MB_YESNOCANCEL it gets IDCANCEL.
    const unsigned buttons = flags & kButtons;
    const bool hasCancel = buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL || buttons == MB_RETRYCANCEL;
    // Boxes with a fixed answer return it whatever their buttons are. ConnectOther, Refusal and
    // Call fall through to the refusal chosen from the button set.
    switch (box) {
        case TUnattendedBox::LoadOther:
        case TUnattendedBox::Password:
            return IDYES;
        case TUnattendedBox::SaveQuestion:
            return IDNO;
        case TUnattendedBox::OptionsWindow:
            return IDCANCEL;
        case TUnattendedBox::Message:
            return IDOK;
        case TUnattendedBox::ConnectOther:
        case TUnattendedBox::Refusal:
        case TUnattendedBox::Call:
            break;
    }
    // The refusal is Cancel wherever the button set offers one, then No for Yes/No, and IDOK for
    // any other set.
    if (hasCancel) return IDCANCEL;
    if (buttons == MB_YESNO) return IDNO;
    return IDOK;
}

TUnattendedBox ClassifyBox(const std::string& text, unsigned flags, const ITextSource& texts) {
    // Any OK-only box is a message, whatever its text, and it is decided before any text is
    // compared.
    if ((flags & kButtons) == MB_OK) return TUnattendedBox::Message;
    // The same texts, with the same built-in defaults, as the questions are
    // made of.
    const auto key = [&](const char* name, std::u32string_view builtIn) {
        // A language without the key is compared against the same built-in default that the asking
        // code used.
        return texts.Text("Texts", name, BuiltInText(builtIn));
    };
    const std::string pass = key("DoYouWantPass", U"Přejete si vložit heslo %1?");
    // The password question matches only by exact equality with the pattern formatted with
    // "********" for %1.
    if (text == FormatMsg(pass, {"********"})) return TUnattendedBox::Password;
    if (IsSaveQuestion(text, texts)) return TUnattendedBox::SaveQuestion;
    // Load questions continue with a device name or version after these opening texts, so only the
    // opening part is compared.
    if (StartsWith(text, key("LoadingDiffEep1", U"Nahrávaná konfigurace je pro jiné zařízení (")) ||
        StartsWith(text, key("LoadingDiffEepV1", U"Nahrávaná konfigurace je pro jinou verzi zařízení (")))
        return TUnattendedBox::LoadOther;
    // ConnectOther and Call are never returned here; UnattendedAnswer treats them the same as
    // Refusal anyway.
    return TUnattendedBox::Refusal;
}

std::string OneLine(std::string_view text) {
    // The text is decoded from Windows-1250 first, so breaks are found as characters and the
    // result can be written out as UTF-8.
    const std::u32string wide = DecodeCodePage(CodePage::Cp1250, text);
    std::u16string line;
    // A run of breaks and tabs becomes one space, written only before the next character that
    // follows it, so none appears at the start or end. For example, "\r\nA\r\n\tB\n" becomes "A
    // B".
    bool gap = false;
    for (char32_t c : wide) {
        if (c == U'\r' || c == U'\n' || c == U'\t') {
            gap = true;
            continue;
        }
        if (gap && !line.empty()) line.push_back(u' ');
        gap = false;
        line.push_back(static_cast<char16_t>(c));  // Windows-1250 stays in the BMP
    }
    return WideToUtf8(line);
}

std::string TUnattendedRun::Own(const char* section, const char* key, std::string_view english) const {
    const std::string text(english);
    // Without a language source the English text is used as it is. With one, the language's text,
    // defaulting to the English, is flattened by OneLine.
    return texts_ ? OneLine(texts_->Text(section, key, text)) : text;
}

std::string TUnattendedRun::FailureText(TRunFailure reason) const {
    return Own("Texts", FailureKey(reason), RunFailureText(reason));
}

std::string TUnattendedRun::WindowClosedText() const {
    return Own("Texts", "RunWindowClosed", "the window was closed");
}

void TUnattendedRun::End(int code) {
    // Only the first end takes effect, so a later window close or a second End keeps the first
    // code.
    if (ended_) return;
    ended_ = true;
    code_ = code;
    // A code 2 with no reason kept yet, from Fail or from an error Line, still gets one line
    // naming the transfer failure.
    if (code == kExitFailure && lastError_.empty())
        err_ << "QV Init: " << FailureText(TRunFailure::TransferFailed) << '\n' << std::flush;
}

void TUnattendedRun::Fail(TRunFailure reason, std::string_view detail) {
    if (ended_) return;
    // The reason is kept before End runs, so End does not add the generic transfer-failure line on
    // top of it.
    lastError_ = FailureText(reason);
    err_ << "QV Init: " << lastError_;
    // Only the command-line detail goes through AsGiven; the reason is already one line from Own.
    if (!detail.empty()) err_ << ": " << AsGiven(detail);
    err_ << '\n' << std::flush;
    End(kExitFailure);
}

void TUnattendedRun::Interrupt(std::string_view why) {
    if (ended_) return;
    // `why` is written unchanged, so the caller passes a text that is already in the language and
    // on one line.
    err_ << "QV Init: " << Own("Texts", "RunInterrupted", "interrupted") << ": " << why << '\n' << std::flush;
    End(kExitInterrupted);
}

void TUnattendedRun::Line(std::string_view text, bool isError) {
    // A box's lines stay lines: a file's name above what is wrong in it
    // would otherwise run into it.
    bool said = false;
    size_t from = 0;
    // The loop uses <= so that an empty text, and the piece after a trailing break, are also
    // visited. For example, "A\r\nB" gives "A", an empty piece that is skipped, and "B".
    while (from <= text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        const std::string line = OneLine(text.substr(from, end - from));
        if (!line.empty()) {
            err_ << "QV Init: " << line << '\n';
            said = true;
        }
        from = end + 1;
    }
    // A box whose lines are all empty still leaves one prefixed line on the error stream.
    if (!said) err_ << "QV Init: \n";
    err_ << std::flush;
    // The kept reason is the whole text joined into one line, not only its last line.
    if (isError) lastError_ = OneLine(text);
}

void TUnattendedRun::Answered(std::string_view text, int answer) {
    const char* name = AnswerName(answer);
    // The answer's name is looked up in "Common" with its English word as the default, and shown
    // in brackets after the question.
    err_ << "QV Init: " << OneLine(text) << " [" << Own("Common", name, name) << "]\n" << std::flush;
}

void TUnattendedRun::Note(const char* key, std::string_view english) {
    err_ << "QV Init: " << Own("Texts", key, english) << '\n' << std::flush;
}

int TUnattendedBoxes::MessageBox(const std::string& text, unsigned flags) {
    // Before Begin, every box goes unchanged to the interactive implementation.
    if (!run_.Active()) return interactive_.MessageBox(text, flags);
    const TUnattendedBox box = ClassifyBox(text, flags, texts_);
    const int answer = UnattendedAnswer(box, flags);
    // Messages are logged line by line, and an error icon makes them the reason for a later code
    // 2. Questions are logged together with the answer they got.
    if (box == TUnattendedBox::Message) {
        run_.Line(text, (flags & kIcons) == MB_ICONERROR);
    } else {
        run_.Answered(text, answer);
    }
    return answer;
}

void TUnattendedMessages::ShowError(const std::string& text) {
    if (run_.Active()) return run_.Line(text, true);
    sink_.ShowError(text);
}

void TUnattendedMessages::ShowWarning(const std::string& text) {
    // A warning is logged but never becomes the kept reason; errors and developer errors do.
    if (run_.Active()) return run_.Line(text, false);
    sink_.ShowWarning(text);
}

void TUnattendedMessages::ShowDeveloperError(const std::string& text) {
    if (run_.Active()) return run_.Line(text, true);
    sink_.ShowDeveloperError(text);
}

void TUnattendedMessages::Add(const std::string& text, const std::string& caption, unsigned flags) {
    // As in MessageBox, only the exact error icon makes the text the kept reason.
    if (run_.Active()) return run_.Line(text, (flags & kIcons) == MB_ICONERROR);
    queue_.Add(text, caption, flags);
}

bool TUnattendedOptions::ShowModal(TFocus focus) {
    if (!run_.Active()) return window_.ShowModal(focus);
    // The window is not shown, and returning false reads to the caller as a cancelled window.
    run_.Note("RunOptionsNotOpened", "Options window not opened in an unattended run");
    return false;
}

}  // namespace qv

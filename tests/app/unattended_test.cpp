/*
 * Checks how a run without a user behaves. TUnattendedBoxes gives each message box a fixed answer,
 * chosen by ClassifyBox from the box's text, its flags and the language's texts.
 * TUnattendedMessages turns errors and queued messages into lines on the run's stream.
 * TUnattendedOptions refuses the options window. Until Begin is called on the TUnattendedRun, all
 * three forward to the interactive fakes and write nothing. The exit code comes from the first End
 * or Interrupt, and a run closed with neither reports 3. The last but one test builds a controller
 * on a context holding these pieces, to check that the stored password is sent without any window
 * opening.
 */
#include "app/unattended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "app/save_question.h"
#include "core/format.h"
#include "tests/app/app_fakes.h"
#include "tests/app/controller_harness.h"

namespace qv {
namespace {

// The language's texts by key; keys it does not hold give the default.
class MapTexts : public ITextSource {
public:
    // The entries are written in UTF-8 here and converted to Cp1250 on lookup, the same encoding
    // the test cases build their box texts in.
    std::map<std::string, std::string> texts{
        {"DoYouWantPass", "Přejete si vložit heslo %1?"},
        {"CfgChanged", "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru"},
        {"LoadingDiffEep1", "Nahrávaná konfigurace je pro jiné zařízení ("},
        {"LoadingDiffEepV1", "Nahrávaná konfigurace je pro jinou verzi zařízení ("},
        {"DoYouWantCall", "Přejete si vytočit číslo %1?"},
    };
    // The section is ignored, and a missing key gives the caller's default. Clearing the map
    // therefore stands for a language that lacks these keys.
    std::string Text(const std::string&, const std::string& key, const std::string& def) const override {
        auto it = texts.find(key);
        return it == texts.end() ? def : test::Cp1250(it->second);
    }
    // Returns the default for every key, so no suffixed variant ever matches.
    std::string SuffixedText(const std::string&, const std::string&, const std::string& def) const override {
        return def;
    }
    // Only one language exists here, so "every language" yields this language's single text.
    std::vector<std::string> TextInEveryLanguage(const std::string& section, const std::string& key,
                                                 const std::string& def) const override {
        return {Text(section, key, def)};
    }
};

// These are the two kinds of question. Which refusal a box gets depends on the kind: Cancel where
// the box offers it, No otherwise.
constexpr unsigned kYesNoCancelQ = MB_YESNOCANCEL | MB_ICONQUESTION;
constexpr unsigned kYesNoQ = MB_YESNO | MB_ICONQUESTION;

// Every box of a connection or a transfer, with the text the controller and
// the main window give it, and the fixed answer of an unattended run.
TEST(Unattended, EveryBoxGetsItsFixedAnswerAndOneLine) {
    MapTexts texts;
    const auto cp = [](const char* utf8) { return test::Cp1250(utf8); };
    struct Case {
        const char* name;
        std::string text;
        unsigned flags;
        int answer;
    };
    // Only loading a configuration made for another device or version, and sending the stored
    // password, are answered Yes. Other questions are refused, and OK boxes get OK. The box texts
    // run past the stored pieces, such as the name in parentheses or the versions, so a box is
    // recognised even when it only begins with the language's text.
    const Case cases[] = {
        {"load of another device", cp("Nahrávaná konfigurace je pro jiné zařízení (01-DA-02), než pro aktuální.\n"
                                      "Přejete si přesto konfiguraci načíst?"), kYesNoQ, IDYES},
        {"load of another major version", cp("Nahrávaná konfigurace je pro jinou verzi zařízení (2.1), než "
                                             "pro aktuální (1.0).\nPřejete si přesto konfiguraci načíst?"),
         kYesNoQ, IDYES},
        {"connection to another device", cp("Bylo nalezeno jiné zařízení (X).\nPřejete si nahradit stávající?"),
         kYesNoCancelQ, IDCANCEL},
        {"connection to another version", cp("Bylo nalezeno zařízení jiné verze (2.0).\r\nNahradit?"), kYesNoQ, IDNO},
        {"newer device", cp("Verze nalezeného zařízení je 9.0.\nPřejete si jej přesto připojit?"), kYesNoQ, IDNO},
        {"import only", cp("Přejete si místo nahrání pouze importovat kompatibilní hodnoty?"), kYesNoQ, IDNO},
        {"dial without /PHONE=", FormatMsg(cp("Přejete si vytočit číslo %1?"), {"123"}), kYesNoCancelQ, IDCANCEL},
        {"stored password", FormatMsg(cp("Přejete si vložit heslo %1?"), {"********"}), kYesNoCancelQ, IDYES},
        {"save question at close", cp("Konfigurace zařízení byla změněna. Chcete ji uložit do souboru /h/a.xml?"),
         kYesNoCancelQ, IDNO},
        {"save question, no file", cp("Konfigurace zařízení byla změněna. Chcete ji uložit do souboru?"),
         kYesNoCancelQ, IDNO},
        {"error box", cp("Nelze otevřít port."), MB_OK | MB_ICONERROR, IDOK},
        {"information box", "Done", MB_OK | MB_ICONINFORMATION, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        TUnattendedRun run(err);
        run.Begin();
        test::YesBoxes interactive;
        TUnattendedBoxes boxes(run, texts, interactive);
        EXPECT_EQ(boxes.MessageBox(c.text, c.flags), c.answer);
        const std::string line = err.str();
        ASSERT_FALSE(line.empty());
        // A question whose text has several lines, including one split by a carriage return and
        // newline, still writes exactly one line with no carriage return.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        // The first ten characters of the Cp1250 text, converted back, must appear in the line.
        // This shows the line is written in UTF-8 rather than in the box's encoding.
        EXPECT_NE(line.find(test::Utf8(c.text.substr(0, 10))), std::string::npos) << line;
        // Answering a box, even an error box, never ends the run.
        EXPECT_FALSE(run.Ended());
        EXPECT_TRUE(interactive.asked.empty());
    }
}

// An error box and a queued message of several lines, unattended: a line
// each on the standard error output (a file's name does not run into what
// is wrong in it), blank ones left out; the error is the reason of the run's
// failure, which then says nothing more.
TEST(Unattended, ABoxOfSeveralLinesGivesALineEach) {
    MapTexts texts;
    std::ostringstream err;
    TUnattendedRun run(err);
    run.Begin();
    test::YesBoxes interactive;
    TUnattendedBoxes boxes(run, texts, interactive);
    // The newline splits the box into two output lines, so the file name stays apart from the
    // fault. The tab becomes a space, as the expected second line shows.
    EXPECT_EQ(boxes.MessageBox(test::Cp1250("Chyba při čtení souboru /h/a.eep\nHlavička\tsouboru je krátká."),
                               MB_OK | MB_ICONERROR),
              IDOK);
    test::FakeApp app;
    TUnattendedMessages messages(run, app, app);
    // The carriage returns and the empty line between the two sentences produce no output lines of
    // their own.
    messages.Add("First.\r\n\r\nSecond.\n", "QV Init", MB_ICONINFORMATION);
    EXPECT_TRUE(interactive.asked.empty());
    EXPECT_TRUE(app.queued.empty());
    // Errors were already written, and they count as the failure's reason, so ending with a
    // failure code adds no "transfer failed" line of its own.
    run.End(kExitFailure);
    EXPECT_EQ(err.str(), "QV Init: Chyba při čtení souboru /h/a.eep\n"
                         "QV Init: Hlavička souboru je krátká.\n"
                         "QV Init: First.\n"
                         "QV Init: Second.\n");
    EXPECT_EQ(run.ExitCode(), kExitFailure);
}

TEST(Unattended, QuestionsAreKnownByTheLanguagesTextOrTheBuiltInOne) {
    // The options window is answered Cancel whatever flags are given, here 0.
    EXPECT_EQ(UnattendedAnswer(TUnattendedBox::OptionsWindow, 0), IDCANCEL);
    // A language without the keys: the questions are made of the built-in
    // texts, and still known.
    MapTexts none;
    none.texts.clear();
    EXPECT_EQ(ClassifyBox(FormatMsg(test::Cp1250("Přejete si vložit heslo %1?"), {"********"}), kYesNoCancelQ, none),
              TUnattendedBox::Password);
    EXPECT_EQ(ClassifyBox(test::Cp1250("Konfigurace zařízení byla změněna. Chcete ji uložit do souboru x?"),
                          kYesNoCancelQ, none),
              TUnattendedBox::SaveQuestion);
    // The password question of another language is not the stored one: refused.
    MapTexts texts;
    // Once the language holds its own password question, the Czech built-in phrasing no longer
    // counts as that question. The box is classed as a refusal, so the password is not sent for a
    // question in another language.
    texts.texts["DoYouWantPass"] = "Passwort %1 senden?";
    EXPECT_EQ(ClassifyBox(FormatMsg(test::Cp1250("Přejete si vložit heslo %1?"), {"********"}), kYesNoCancelQ, texts),
              TUnattendedBox::Refusal);
    EXPECT_EQ(ClassifyBox(FormatMsg("Passwort %1 senden?", {"********"}), kYesNoCancelQ, texts),
              TUnattendedBox::Password);
}

// The save question as each language asks it: the configuration's file
// inside the sentence where the language puts it, the question mark after
// the last word; without a file, the sentence alone. Known unattended
// either way.
TEST(Unattended, TheSaveQuestionIsASentenceOfItsLanguage) {
    struct Case {
        const char* language;
        const char* changed;      // "CfgChanged"
        const char* changedFile;  // "CfgChangedFile"
        const char* withFile;     // the question for /h/a b.xml
    };
    const Case cases[] = {
        {"cs", "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru",
         "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru %1?",
         "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru /h/a b.xml?"},
        {"de", "Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei speichern",
         "Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei %1 speichern?",
         "Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei /h/a b.xml speichern?"},
        {"en", "The device configuration has changed. Do you want to save it to the file",
         "The device configuration has changed. Do you want to save it to the file %1?",
         "The device configuration has changed. Do you want to save it to the file /h/a b.xml?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        MapTexts texts;
        texts.texts["CfgChanged"] = c.changed;
        texts.texts["CfgChangedFile"] = c.changedFile;
        // The file name replaces %1 inside the sentence, wherever the language puts it. In German
        // that is before the verb. The name's space passes through whole.
        const std::string withFile = SaveQuestionText(texts, "/h/a b.xml");
        // An empty name selects the sentence without a file, with "?" appended after its last
        // word.
        const std::string withoutFile = SaveQuestionText(texts, "");
        EXPECT_EQ(test::Utf8(withFile), c.withFile);
        EXPECT_EQ(test::Utf8(withoutFile), std::string(c.changed) + "?");
        EXPECT_EQ(ClassifyBox(withFile, kYesNoCancelQ, texts), TUnattendedBox::SaveQuestion);
        EXPECT_EQ(ClassifyBox(withoutFile, kYesNoCancelQ, texts), TUnattendedBox::SaveQuestion);
    }
}

TEST(Unattended, WindowsServeUntilTheRunBecomesUnattended) {
    std::ostringstream err;
    TUnattendedRun run(err);
    MapTexts texts;
    test::YesBoxes interactiveBoxes;
    test::FakeApp app;
    // The fake window reports OK, so the call forwarded before Begin returns true.
    app.optionsOk = true;
    TUnattendedBoxes boxes(run, texts, interactiveBoxes);
    TUnattendedMessages messages(run, app, app);
    TUnattendedOptions options(run, app);

    // Before Begin, the box goes to the interactive boxes, which answer Yes. After Begin, the same
    // box is answered Cancel.
    EXPECT_EQ(boxes.MessageBox("{ConnectingDiffDev}", kYesNoCancelQ), IDYES);
    messages.ShowError("e");
    messages.ShowWarning("w");
    messages.Add("q", "QV Init", 64);
    EXPECT_TRUE(options.ShowModal(IOptionsView::TFocus::Password));
    EXPECT_EQ(interactiveBoxes.asked.size(), 1u);
    EXPECT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.warnings.size(), 1u);
    EXPECT_EQ(app.queued.size(), 1u);
    EXPECT_EQ(app.optionsShown.size(), 1u);
    EXPECT_EQ(err.str(), "");

    // From here on, nothing reaches the fakes. The unchanged counts below show that the error, the
    // developer error, the queued message and the window were all kept from them.
    run.Begin();
    EXPECT_EQ(boxes.MessageBox("{ConnectingDiffDev}", kYesNoCancelQ), IDCANCEL);
    messages.ShowError("e2");
    messages.ShowDeveloperError("d2");
    messages.Add("q2", "QV Init", 16);
    EXPECT_FALSE(options.ShowModal(IOptionsView::TFocus::PhoneNumber)) << "a window would wait for nobody";
    EXPECT_EQ(interactiveBoxes.asked.size(), 1u);
    EXPECT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.developerErrors.size(), 0u);
    EXPECT_EQ(app.queued.size(), 1u);
    EXPECT_EQ(app.optionsShown.size(), 1u);
    const std::string lines = err.str();
    // There is one line each for the refused box, the error, the developer error, the queued
    // message and the options window that was not opened.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5) << lines;
    // What the options window would show is still the window's.
    app.phone = "123";
    EXPECT_EQ(options.PhoneNumber(), "123");
}

// The controller's own password question, as it asks it, in an unattended run:
// the stored password is sent and no window opens.
TEST(Unattended, TheControllerGetsTheStoredPasswordAndNoWindow) {
    // The empty password is sent as it is, just like a real one, instead of being asked for.
    for (const std::string stored : {"secret", ""}) {
        SCOPED_TRACE(stored);
        test::ControllerHarness h;
        h.protocols.withGeneration4 = true;
        std::ostringstream err;
        TUnattendedRun run(err);
        TUnattendedBoxes boxes(run, h.texts, h.boxes);
        TUnattendedMessages messages(run, h.app, h.app);
        TUnattendedOptions options(run, h.app);
        TAppContext ctx = h.Context();
        // Only Queue, Options, Boxes and Messages are replaced by unattended pieces. Everything
        // else is the harness's, and the last three members come from the harness's own context.
        TAppContext unattended{.MainWindow = h.app, .View = h.app, .Shell = h.app, .Progress = h.app,
                               .Queue = messages, .Options = options, .Terminal = h.app, .Boxes = boxes,
                               .Messages = messages, .Texts = h.texts, .Modem = h.modem, .Protocols = h.protocols,
                               .Modules = h.modules, .AppInfo = h.store.appInfo, .Top = h.top,
                               .Monitoring = ctx.Monitoring, .Language = ctx.Language, .Arguments = ctx.Arguments};
        // The run begins before the controller exists, so every box and window the controller
        // opens is already handled without a user.
        run.Begin();
        TQVADCdect controller(h.port, std::move(unattended));
        controller.ResetMemorySize();
        controller.Start();
        controller.ConnectClick();
        // A generation-4 detect result reported as connected makes the next tick hand the protocol
        // a password callback.
        h.protocols.detect->SetDetectResult(4);
        h.protocols.detect->Set(TConnState::Connected);
        controller.Tick();
        ASSERT_TRUE(h.protocols.getPassword);
        h.app.password = stored;
        h.app.optionsOk = true;
        // If the options window opened, it would replace the stored password. Getting the stored
        // value back shows the window never opened.
        h.app.onOptions = [](test::FakeApp& app) { app.password = "typed by nobody"; };
        // The buffer starts with another value, so the check also shows it is overwritten, even by
        // an empty password.
        TQvSecretString password = "left over";
        h.protocols.getPassword(h.protocols.protocol, 1, password);
        EXPECT_EQ(std::string(password), stored);
        EXPECT_TRUE(h.app.optionsShown.empty());
        EXPECT_TRUE(h.boxes.asked.empty());
        // The password never appears on the error output.
        EXPECT_EQ(err.str().find("secret"), std::string::npos) << err.str();
        controller.UnplugAll();
    }
}

TEST(Unattended, ExitCodesAndEveryFailureNamesItsReason) {
    struct Case {
        const char* name;
        std::function<void(TUnattendedRun&, TUnattendedMessages&)> steps;
        int code;
        const char* errHas;
    };
    // Exit code 1 is success, 2 is failure and 3 is closed or interrupted. Every failure leaves
    // text naming its reason.
    const Case cases[] = {
        {"closed with no result", [](auto&, auto&) {}, 3, ""},
        {"success", [](TUnattendedRun& r, auto&) { r.End(1); }, 1, ""},
        {"transfer failed without a message", [](TUnattendedRun& r, auto&) { r.End(2); }, 2, "transfer failed"},
        {"transfer failed after a queued error",
         [](TUnattendedRun& r, TUnattendedMessages& m) {
             // The queued error becomes the failure's reason, and the run adds no "transfer
             // failed" line of its own. Only the ASCII part of the text is searched for.
             m.Add(test::Cp1250("Zařízení neodpovídá"), "QV Init", MB_ICONERROR);
             r.End(2);
         },
         2, "neodpov"},
        {"file not loaded", [](TUnattendedRun& r, auto&) { r.Fail(TRunFailure::FileNotLoaded, "/x/cfg.xml"); }, 2,
         "could not be loaded: /x/cfg.xml"},
        // A name as the command line gave it, not taken for a text of the program.
        {"file with a non-ASCII name",
         [](TUnattendedRun& r, auto&) { r.Fail(TRunFailure::FileNotLoaded, "/home/jiří/cfg\n.xml"); }, 2,
         "could not be loaded: /home/jiří/cfg?.xml\n"},
        {"port", [](TUnattendedRun& r, auto&) { r.Fail(TRunFailure::PortNotOpened); }, 2, "port could not be opened"},
        {"refused", [](TUnattendedRun& r, auto&) { r.Fail(TRunFailure::DeviceRefused); }, 2, "refused"},
        {"link lost", [](TUnattendedRun& r, auto&) { r.Fail(TRunFailure::LinkLost); }, 2, "lost"},
        {"nothing found", [](TUnattendedRun& r, auto&) { r.Fail(TRunFailure::NothingFound); }, 2, "no device"},
        {"interrupted", [](TUnattendedRun& r, auto&) { r.Interrupt("SIGTERM"); }, 3, "SIGTERM"},
        {"first end counts", [](TUnattendedRun& r, auto&) { r.End(1); r.Interrupt("window closed"); r.End(2); }, 1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        TUnattendedRun run(err);
        test::FakeApp app;
        TUnattendedMessages messages(run, app, app);
        run.Begin();
        c.steps(run, messages);
        EXPECT_EQ(run.ExitCode(), c.code);
        EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
        // Searching for an empty fragment always succeeds, so cases that are not failures and
        // expect no text are checked here instead. Their output must be completely empty.
        if (c.code != 2 && *c.errHas == 0) {
            EXPECT_EQ(err.str(), "");
        }
    }
}

}  // namespace
}  // namespace qv

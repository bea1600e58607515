/*
 * Loads and saves a configuration file chosen by its extension, writes the settings report and
 * opens it, and provides helpers that make a path's folders and build a safe file name. Each
 * public command runs its private worker (Load, Save, WriteReport) through Guarded, so an
 * exception becomes an error message and a false result. A report that cannot be shown is reported
 * at once if the opener fails to start. If its browser fails later on the opener's thread, the
 * path is posted to the shared failedOpens_ queue, and ShowFailedOpens drains that queue on the
 * owner's side.
 */
#include "app/file_commands.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <optional>

#include "app/config_file_format.h"
#include "app/device_controller.h"
#include "core/codepage.h"
#include "core/format.h"
#include "core/hex_text.h"
#include "core/message_sink.h"
#include "core/text_source.h"
#include "core/utf8.h"
#include "platform/atomic_file.h"

namespace qv {
namespace {

// The limit counts UTF-8 bytes, not characters.
constexpr std::size_t kMaxNameBytes = 200;
// The page of a module without a report object points the user here.
constexpr const char* kSupportAddress = "support@qvinit.invalid";

// Lowercases byte by byte through unsigned char, because std::tolower on a negative char is
// undefined; "Config.EEP" gives ".eep".
std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Covers the C0 range, DEL and the C1 range 0x80 to 0x9F.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Runs a file command; what it throws is handed to `refuse` with its reason
// on a line of its own, so that a fault reached through a file (a start tag
// an edit cannot keep, memory) is told and the program goes on.
template <typename Command, typename Refusal>
bool Guarded(Command command, Refusal refuse) {
    try {
        return command();
    } catch (const std::exception& e) {
        // Whatever refuse returns is the command's result; Refuse and RefuseSave always return
        // false.
        return refuse("\n" + TextFromUtf8(e.what()));
    }
}

// Why the controller did not take the file, on a line of its own: the file
// and its reason in one box.
std::string Because(const VUniModule& controller) {
    const std::string& why = controller.LoadRefusal();
    // With no recorded refusal nothing is appended, so no empty line follows the file.
    return why.empty() ? std::string() : "\n" + why;
}

}  // namespace

bool EnsureDir(const std::filesystem::path& folder, IMessageSink& messages, const ITextSource& texts) {
    std::error_code ec;
    // An empty path needs nothing, and an existing folder needs no walk; an error from
    // is_directory counts as not found.
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::path walked;
    // Builds the path one part at a time, so "a/b/c" checks or creates "a", then "a/b", then
    // "a/b/c".
    for (const auto& part : folder) {
        walked /= part;
        // The root and the empty last part left by a trailing separator are never created.
        if (part.empty() || part == walked.root_path() || std::filesystem::is_directory(walked, ec)) continue;
        // create_directory also returns false when the folder already exists, for example when
        // another process made it first, so only a folder that still is not there is an error.
        if (!std::filesystem::create_directory(walked, ec) && !std::filesystem::is_directory(walked, ec)) {
            messages.ShowError(texts.Text("Texts", "CannotCreateDir", BuiltInText(U"Nelze vytvořit adresář ")) +
                               PathText(walked) + "/");
            return false;
        }
    }
    return true;
}

std::filesystem::path NearestExistingFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // Climbs through parents; a relative "x/y" tries "x/y" and then "x", and its empty parent ends
    // the loop with an empty result.
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        if (std::filesystem::is_directory(at, ec)) return at;
        // A root is its own parent, so without this check the loop would never end.
        if (at == at.parent_path()) break;
    }
    return {};
}

std::string SafeBaseName(std::string_view name) {
    std::u32string kept;
    // Separators and control characters are dropped anywhere; '-' and '.' are dropped only while
    // nothing has been kept, so "..-a.b" gives "a.b".
    for (const char32_t c : DecodeCodePage(CodePage::Cp1250, name)) {
        if (c == U'/' || c == U'\\' || IsControl(c)) continue;
        if (kept.empty() && (c == U'-' || c == U'.')) continue;
        kept.push_back(c);
    }
    std::string out;
    // Each character is converted on its own, so the byte limit cuts between characters and never
    // inside one.
    for (const char32_t c : kept) {
        const std::string one = WideToUtf8(std::u16string(1, static_cast<char16_t>(c)));
        if (out.size() + one.size() > kMaxNameBytes) break;
        out += one;
    }
    return out.empty() ? "Unknown" : out;
}

// The queue is shared so that an opener's callback can hold a weak_ptr to it instead of a
// reference to this object.
TConfigFileCommands::TConfigFileCommands(VUniModule& controller, IUrlOpener& opener)
    : controller_(controller), opener_(opener), failedOpens_(std::make_shared<TOwnerQueue<std::filesystem::path>>()) {}

// An opener still holding the queue may post after this point, but it no longer wakes an owner
// that is gone.
TConfigFileCommands::~TConfigFileCommands() { failedOpens_->SetWakeUp(nullptr); }

void TConfigFileCommands::SetWakeUp(std::function<void()> wakeUp) { failedOpens_->SetWakeUp(std::move(wakeUp)); }

// Each queued path produces one note; the loop ends when Take has nothing left.
void TConfigFileCommands::ShowFailedOpens() {
    while (std::optional<std::filesystem::path> file = failedOpens_->Take()) TellReportNotShown(*file);
}

void TConfigFileCommands::TellReportNotShown(const std::filesystem::path& file) {
    // The report is saved: that it cannot be shown is a note, and the user
    // learns where to find it.
    const TAppContext& ctx = controller_.Context();
    const std::string saved =
        FormatMsg(ctx.Texts.Text("Texts", "ReportSaved", BuiltInText(U"Zpráva byla uložena do souboru %1.")),
                  {PathText(file)});
    const std::string notShown = ctx.Texts.Text(
        "Texts", "ReportNotShown",
        BuiltInText(U"Nelze ji zobrazit: nepodařilo se spustit žádný program, který otevírá stránky HTML."));
    // It goes into the message queue as an information note, not as an error box, because the file
    // itself was saved.
    ctx.Queue.Add(saved + "\n" + notShown, ctx.AppName, MB_ICONINFORMATION);
}

// Always returns false, so callers can return its result directly.
bool TConfigFileCommands::Refuse(std::string_view key, std::u32string_view builtIn, const std::filesystem::path& file,
                                 const std::string& after) {
    const TAppContext& ctx = controller_.Context();
    ctx.Messages.ShowError(ctx.Texts.Text("Texts", std::string(key), BuiltInText(builtIn)) + PathText(file) + after);
    return false;
}

// Unlike Refuse, this puts ": " between the text and the path.
bool TConfigFileCommands::RefuseSave(const std::filesystem::path& file, const std::string& after) {
    const TAppContext& ctx = controller_.Context();
    ctx.Messages.ShowError(ctx.Texts.Text("Texts", "CannotWriteEep", BuiltInText(U"Chyba při zápisu nastavení")) +
                           ": " + PathText(file) + after);
    return false;
}

bool TConfigFileCommands::LoadFile(const std::filesystem::path& file, bool reportMissing) {
    // Load's own refusals are shown inside it; Guarded only handles what Load throws.
    return Guarded([&] { return Load(file, reportMissing); }, [&](const std::string& why) {
        return Refuse("CannotReadCfg", U"Chyba při čtení souboru ", file, why);
    });
}

bool TConfigFileCommands::SaveFile(const std::filesystem::path& file) {
    return Guarded([&] { return Save(file); }, [&](const std::string& why) { return RefuseSave(file, why); });
}

bool TConfigFileCommands::SaveReport(const std::filesystem::path& file) {
    return Guarded([&] { return WriteReport(file); }, [&](const std::string& why) {
        return Refuse("CannotWriteReport", U"Chyba při zápisu zprávy ", file, why);
    });
}

bool TConfigFileCommands::Load(const std::filesystem::path& file, bool reportMissing) {
    const TAppContext& ctx = controller_.Context();
    const std::string ext = LowerExtension(file);
    // The extension is checked before existence, so an unknown suffix is reported even for a
    // missing file.
    if (ext != ".eep" && ext != ".xml")
        return Refuse("UnknownSuffix", U"Neznámá přípona konfiguračního souboru ", file);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // A missing file still plugs the memory map of the device the link last reported. It
        // returns false whether or not the absence is shown.
        controller_.PlugMemoryMap(controller_.ConnectedId(), controller_.ConnectedMajor(),
                                  controller_.ConnectedMinor(), false);
        if (reportMissing) Refuse("CfgNotFound", U"Nelze nalézt konfigurační soubor ", file);
        return false;
    }
    if (ext == ".xml") {
        // Whether the stream opened is kept separate, so a declined load is only recognised on a
        // file that was actually read.
        std::ifstream in(file, std::ios::binary);
        const bool opened = static_cast<bool>(in);
        const bool loaded = opened && controller_.LoadXml(in);
        // The user's No or Cancel: nothing failed, nothing to say.
        if (!loaded && opened && controller_.LoadDeclined()) return false;
        if (!loaded) {
            // Where the file is not well-formed, the line and byte say where.
            const XmlLoadPlace& fault = controller_.XmlFault();
            const std::string place =
                fault.Line == 0 ? std::string()
                                : FormatMsg(ctx.Texts.Text("Texts", "FilePlace", BuiltInText(U" (řádek %1, bajt %2)")),
                                            {static_cast<long long>(fault.Line), static_cast<long long>(fault.Byte)});
            return Refuse("CannotReadCfg", U"Chyba při čtení souboru ", file, place + Because(controller_));
        }
        return true;
    }
    // A declined .eep load is silent too; any other failure shows the controller's reason when it
    // gave one.
    if (!controller_.LoadEepFile(file)) {
        if (controller_.LoadDeclined()) return false;
        return Refuse("CannotReadCfg", U"Chyba při čtení souboru ", file, Because(controller_));
    }
    // Only this path marks the configuration saved after a load.
    ctx.MainWindow.SetConfigSaved(true);
    return true;
}

bool TConfigFileCommands::Save(const std::filesystem::path& file) {
    const TAppContext& ctx = controller_.Context();
    const std::string ext = LowerExtension(file);
    // A file saved under another name could not be loaded again.
    if (ext != ".eep" && ext != ".xml")
        return Refuse("UnknownSuffix", U"Neznámá přípona konfiguračního souboru ", file);
    // EnsureDir shows its own message, so a failure here returns false without a second one.
    if (!EnsureDir(file.parent_path(), ctx.Messages, ctx.Texts)) return false;
    const bool eep = ext == ".eep";
    const bool saved = eep ? controller_.SaveEepFile(file) : controller_.SaveXml(file);
    if (!saved) {
        const std::string& why = controller_.SaveRefusal();
        // The save reason is appended only for .eep; an .xml failure shows the file alone.
        return RefuseSave(file, eep && !why.empty() ? "\n" + why : std::string());
    }
    ctx.MainWindow.SetConfigSaved(true);
    return true;
}

std::string TConfigFileCommands::ProposedName() const {
    VPluggedMemoryMap* module = controller_.ActiveModule();
    if (!module) return {};
    // With station "Pump house", the device "BX4607/4616" gives "BX4607-4616 - Pump house" before
    // SafeBaseName.
    std::string name = controller_.CurrentDeviceName();
    // A device named after two models ("BX4607/4616") keeps both.
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string station = TrimControls(module->StationText());
    if (!station.empty()) name += " - " + station;
    return SafeBaseName(name);
}

bool TConfigFileCommands::WriteReport(const std::filesystem::path& file) {
    VPluggedMemoryMap* module = controller_.ActiveModule();
    // Without a plugged module nothing is written and no message is shown.
    if (!module) return false;
    std::vector<std::string> lines;
    if (ISettingsReport* report = module->GetReport()) {
        // FillInformation runs first; Generate then reads the controller's XmlRoot.
        controller_.FillInformation();
        report->Generate(controller_.XmlRoot(), lines);
    } else {
        lines = {"<HTML><HEAD><TITLE>QV Init Settings Report</TITLE></HEAD>",
                 std::string("<BODY>Unsupported device, please contact <A HREF=\"mailto:") + kSupportAddress +
                     "\">" + kSupportAddress + "</A></BODY></HTML>"};
    }
    std::string page;
    // Each line of the page is ended with "\n", including the last.
    for (const std::string& line : lines) page += line + "\n";
    AtomicFileWriter writer(file);
    // The page must be opened, written and committed; failing at any of these steps is refused
    // with the report's file.
    if (!writer.Open() || !writer.Write(page) || !writer.Commit())
        return Refuse("CannotWriteReport", U"Chyba při zápisu zprávy ", file);
    std::error_code ec;
    // The opener gets an absolute path; if it cannot be formed, ec sends the report straight to
    // the note.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    std::string error;
    // A weak_ptr is captured so an opener thread never keeps the commands alive; after they are
    // destroyed lock fails and the failure is dropped.
    const std::weak_ptr<TOwnerQueue<std::filesystem::path>> failures = failedOpens_;
    const auto ended = [failures, file](bool failed) {
        if (!failed) return;
        if (const auto queue = failures.lock()) queue->Post(file);
    };
    // A failure to start is noted now; a browser that fails later reaches the note through the
    // queue. Either way the saved report gives true.
    if (ec || !opener_.OpenWatched(absolute.string(), error, ended)) TellReportNotShown(file);
    return true;
}

}  // namespace qv

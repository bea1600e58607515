/*
 * Fills the version texts from the build's version constants only when the chosen file is the
 * running program; for any other file, or when the program's path cannot be read, every text stays
 * empty.
 */
#include "core/file_version_info.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "qv_version.h"

namespace qv {

TFileVersionInfo::TFileVersionInfo() { SetExecutableFile(ProgramPath()); }

std::string TFileVersionInfo::ProgramPath() {
    std::error_code ec;
    // The Linux link to the running executable; a failure yields an empty path instead of an
    // error.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

void TFileVersionInfo::SetExecutableFile(const std::string& FileName) {
    executableFile_ = FileName;
    ReadVersionInfo();
}

void TFileVersionInfo::ReadVersionInfo() {
    for (std::string* s : {&Comments, &CompanyName, &CountryCode, &FileDescription, &FileVersion, &InternalName,
                           &LegalCopyright, &LegalTradeMarks, &OriginalFilename, &ProductName, &ProductVersion})
        s->clear();
    // Only the running program has version texts.
    std::error_code ec;
    const std::string self = ProgramPath();
    // equivalent compares the files themselves, so another path to the same program still matches;
    // an error counts as no match.
    if (executableFile_.empty() || self.empty() || !std::filesystem::equivalent(executableFile_, self, ec) || ec)
        return;
    char code[16];
    // Language and code page, each cut to 16 bits, become eight hexadecimal digits: 0x1 and 0x2
    // give 00010002.
    std::snprintf(code, sizeof code, "%04X%04X", QV_VERSION_LANGUAGE & 0xFFFF, QV_VERSION_CODEPAGE & 0xFFFF);
    CountryCode = code;
    CompanyName = QV_COMPANY_NAME;
    FileDescription = QV_FILE_DESCRIPTION;
    FileVersion = QV_VERSION;
    InternalName = QV_INTERNAL_NAME;
    OriginalFilename = QV_INTERNAL_NAME;
    ProductName = QV_PRODUCT_NAME;
    ProductVersion = QV_VERSION;
}

}  // namespace qv

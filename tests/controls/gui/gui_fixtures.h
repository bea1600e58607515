// Fixtures the window tests of the controls share.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <filesystem>
#include <string>

#include "core/gui/form_translation.h"
#include "core/language_data.h"
#include "tests/test_util.h"

namespace qv::test {

// Control as its form shows it: the form's background beneath, drawn into an
// image of the control's size over Fill.
inline QImage RenderOnForm(QWidget& Form, const QWidget& Control, QRgb Fill = 0) {
    QImage image(Control.size(), QImage::Format_RGB32);
    image.fill(Fill);
    Form.render(&image, QPoint(), QRegion(Control.geometry()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// The main window's language component with one Czech language file of
// Sections (Windows-1250, CR LF lines) in Dir, Czech current.
inline void LoadCzechLanguage(VOrvLanguageGui& Language, const TempDir& Dir, const std::string& Sections) {
    WriteFile(Dir / "cestina.lng", "[General]\r\nLanguageId=0x0405\r\n\r\n" + Sections);
    SetUpMainLanguage(Language);
    Language.SetCfgDirectory(Dir.path().string());
    Language.Loaded();
    for (const auto& record : Language.Languages())
        if (record->LanguageId == 0x0405) Language.SetLanguageByName(record->Name);
    Language.SetAllFormsSuffix("");
}

}  // namespace qv::test

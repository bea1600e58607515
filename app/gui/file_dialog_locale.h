// Qt's own file dialog writes the dates and sizes of its list in the locale
// of the desktop's settings, whatever language the program speaks: in a
// Czech or German program on an English desktop its months came in English.
// Its folders' type is Qt's word, which Qt's Czech lacks. The dialog's list
// is shown through a proxy that writes them in the locale of the language
// chosen (QLocale's default, which follows the choice) and the folders'
// type in the program's words.
#pragma once

class QFileDialog;
class QString;

namespace qv {

// Dates, sizes and the folders' type (`folderType`) of `dialog`'s list in
// the chosen language, in columns as wide as their texts and headings need,
// all in view, as is each place of the side bar; a dialog of the desktop
// (not Qt's own) writes its own.
void ShowListInLanguage(QFileDialog& dialog, const QString& folderType);

}  // namespace qv

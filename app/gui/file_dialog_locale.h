// Qt's own file dialog writes the dates and sizes of its list in the locale
// of the desktop's settings, whatever language the program speaks: in a
// Czech or German program on an English desktop its months came in English.
// The dialog's list is shown through a proxy that writes them in the locale
// of the language chosen (QLocale's default, which follows the choice).
#pragma once

class QFileDialog;

namespace qv {

// Dates and sizes of `dialog`'s list in the chosen language, in columns as
// wide as they need; a dialog of the desktop (not Qt's own) writes its own.
void ShowDatesInLanguage(QFileDialog& dialog);

}  // namespace qv

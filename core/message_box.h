// Message boxes as the program asks for them: the buttons, icon and default
// button as flags, the pressed button as the answer. Code without windows asks
// through IMessageBox; the window layer answers with a real box titled with
// the application name.
#pragma once

#include <string>

namespace qv {

// Buttons (low 4 bits).
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                          MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                          MB_ICONINFORMATION = 0x40;
// Default button (the first one without these).
inline constexpr unsigned MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;

// Answers: the button pressed.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Shows Text (Windows-1250) and waits for the answer.
    virtual int MessageBox(const std::string& Text, unsigned Flags) = 0;
};

}  // namespace qv

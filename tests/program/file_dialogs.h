// The main window's file commands driven through their dialogs, as a user
// does: a menu command triggered, its file dialog read and answered.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/program/program_harness.h"

namespace qv::test {

// A file dialog as it opened: its folder and the file name it proposes.
struct Offered {
    std::filesystem::path folder;
    std::string name;
};

// Runs the menu command `action`; its file dialog is read, then `act`
// (none: the dialog is cancelled).
inline Offered DialogOf(ProgramHarness& program, const char* action,
                        const std::function<void(QFileDialog&)>& act = {}) {
    Offered offered;
    bool seen = false;
    WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
              [&](QWidget* w) {
                  seen = true;
                  auto* dialog = qobject_cast<QFileDialog*>(w);
                  offered.folder = dialog->directory().absolutePath().toStdString();
                  if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                      offered.name = edit->text().toStdString();
                  if (act)
                      act(*dialog);
                  else
                      dialog->reject();
                  return true;
              });
    QAction* command = program.Main().findChild<QAction*>(action);
    EXPECT_NE(command, nullptr) << action;
    if (!command) return offered;
    command->trigger();
    EXPECT_TRUE(RunLoopUntil([&] { return seen; })) << action << " opened no file dialog";
    return offered;
}

// Chooses `file` in the dialog of `action` (a load, a save or the report).
inline void ChooseThrough(ProgramHarness& program, const char* action, const std::filesystem::path& file) {
    DialogOf(program, action, [&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog&>(dialog).accept();
    });
}

}  // namespace qv::test

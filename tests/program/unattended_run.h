// An unattended run of the program, as its command line starts one: what
// it writes on the standard error output and the exit code it ends with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/program/program_harness.h"

namespace qv::test {

// The lines an unattended run writes on the standard error output, and how
// it ends (-1: it did not end within a minute).
struct Unattended {
    int exitCode = -1;
    std::string err;
};

// Runs the program in English with `arguments`; `during` acts on it once it
// is shown, as a user would while the run goes on.
inline Unattended RunUnattended(const std::vector<std::string>& arguments,
                                const std::function<void(ProgramHarness&)>& during = {}) {
    Unattended run;
    ProgramHarness program(arguments);
    program.info->WriteString("Options\\General", "Language", "English");
    testing::internal::CaptureStderr();
    program.Make();
    program.Main().show();
    if (during) during(program);
    const bool closed = RunLoopUntil([&] { return program.Main().Closed(); }, 60000);
    run.err = testing::internal::GetCapturedStderr();
    if (closed) run.exitCode = program.Main().ExitCode();
    return run;
}

}  // namespace qv::test

// qvsamples: writes the sample configurations the program ships (one for
// each device module) into a folder, made by the program's own controller
// and device modules. Test tooling, never installed.
//
//   qvsamples <folder>     (data/samples in the source tree)
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/devices/sample_configurations.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvsamples <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int failed = 0;
    for (const qv::test::TSampleConfiguration& sample : qv::test::SampleConfigurations()) {
        std::string error;
        const std::filesystem::path file = folder / sample.FileName;
        if (qv::test::MakeSampleConfiguration(sample, file, error)) {
            std::printf("%s\n", file.string().c_str());
        } else {
            std::fprintf(stderr, "qvsamples: %s: %s\n", sample.FileName, error.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

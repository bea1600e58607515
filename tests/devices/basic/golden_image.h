// A golden configuration of a communicator: the file a user would write,
// element by element, and the bytes its device must receive, typed from the
// device's field table (tests/devices/kit/golden_image.h). Neither is made
// by the module under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/kit/golden_image.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// A configuration file of `device` (as the file names it: "08-D3-02-01" for
// the 8-input variant) and `version`, whose "configuration" element holds
// `configuration`.
inline std::string GoldenFile(std::string_view device, std::string_view version, std::string_view configuration) {
    std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<EEPROMmap>\n<information>\n";
    file += "<EepromSize>2048</EepromSize>\n<Device>" + std::string(device) + "</Device>\n<Version>" +
            std::string(version) + "</Version>\n</information>\n<configuration>";
    file += configuration;
    return file + "</configuration>\n</EEPROMmap>\n";
}

// A fixture with its golden configuration.
inline TModuleFixture WithGolden(TModuleFixture fixture, std::string (*xml)(), std::vector<std::uint8_t> (*image)()) {
    fixture.GoldenXml = xml;
    fixture.GoldenImage = image;
    return fixture;
}

}  // namespace qv::test

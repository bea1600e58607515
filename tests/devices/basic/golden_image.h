// A golden configuration: the file a user would write, element by element,
// and the bytes its device must receive, typed from the device's field
// table. Neither is made by the module under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// The bytes of an image in runs, each typed at the offset the field table
// gives it. A run that does not begin where the runs before it end fails
// the test that types it, so the offsets a reviewer checks against the
// table are the ones the bytes stand at.
class TGoldenImage {
public:
    TGoldenImage& At(std::size_t offset) {
        if (bytes_.size() != offset)
            ADD_FAILURE() << "the golden image reaches " << bytes_.size() << " where a run is typed at " << offset;
        return *this;
    }
    // Bytes, each 0-255 (ints, so that a byte may differ by variant).
    TGoldenImage& Bytes(std::initializer_list<int> bytes) {
        for (int b : bytes) {
            if (b < 0 || b > 0xFF) ADD_FAILURE() << "not a byte: " << b << " at " << bytes_.size();
            bytes_.push_back(static_cast<std::uint8_t>(b));
        }
        return *this;
    }
    // 16-bit values, low byte first.
    TGoldenImage& Words(std::initializer_list<std::uint16_t> words) {
        for (std::uint16_t w : words) {
            bytes_.push_back(static_cast<std::uint8_t>(w & 0xFF));
            bytes_.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return *this;
    }
    // Windows-1250 texts, each followed by its 0 byte.
    TGoldenImage& Texts(std::initializer_list<std::string_view> texts) {
        for (std::string_view t : texts) {
            bytes_.insert(bytes_.end(), t.begin(), t.end());
            bytes_.push_back(0);
        }
        return *this;
    }
    TGoldenImage& Zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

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

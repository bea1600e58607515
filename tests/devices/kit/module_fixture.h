// What the conformance suite needs to know of a module: how to plug it, the
// empty configuration its device defines, a filled one, and where a text and
// a phone number of it live. Each device library's tests give one fixture a
// module (tests/devices/<family>/module_fixtures.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/language_data.h"

namespace qv {

class TPointerTableLayout;
class VDeviceModule;
struct TModuleSpec;

namespace test {

struct TModuleFixture {
    // Names the instantiation ("QV2").
    const char* Name;
    const TModuleSpec* Module;
    // A device the module supports.
    std::uint32_t Id;
    int Major, Minor;
    // The bytes of a new configuration, as the device defines them.
    std::vector<std::uint8_t> EmptyImage;
    // Gives every part of the configuration a value the module's rules keep.
    void (*Fill)(const TPointerTableLayout& layout);
    // A text of the configuration file and its value in the layout.
    const char* TextElement;
    int TextGroup, TextIndex;
    // The edit of the first phone number; none for a module without the
    // international prefix.
    const char* PhoneEdit;
    // The module's own built-in texts (its frame, hints and report), which
    // the suites add to the languages as its library's registration does;
    // none when the library registers none of its own.
    TBuiltInTexts (*Texts)() = nullptr;

    // A module that lays out its memory itself (no pointer table): the fill
    // through the module (in place of Fill), the text of TextElement, and
    // the addresses of bytes a read compares in the filled image's bytes.
    void (*FillModule)(VDeviceModule& module) = nullptr;
    std::string (*ModuleText)(VDeviceModule& module) = nullptr;
    std::vector<std::size_t> (*FixedBytes)(const std::vector<std::uint8_t>& laid) = nullptr;
    // The module writes no report (yet).
    bool NoReport = false;
    // The program registers the module without a frame (yet): the frame
    // suite leaves it out.
    bool NoFrame = false;

    // The golden configuration: every text non-empty and of another length
    // than its neighbours, every flag, level, delay and number unlike the
    // field beside it, given by name (a configuration file typed by hand,
    // or a fill through the module's settings), and the bytes the device
    // must receive for it, typed from the device's field table with their
    // offsets, never made by the module. A field laid into the wrong place
    // fails here even when it reads back consistently.
    std::string (*GoldenXml)() = nullptr;
    void (*GoldenFill)(VDeviceModule& module) = nullptr;
    std::vector<std::uint8_t> (*GoldenImage)() = nullptr;
};

}  // namespace test
}  // namespace qv

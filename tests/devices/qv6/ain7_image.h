// Multi-level analogue inputs in a small layout of their own (ain7_layout.h)
// on fake services, without a controller and without a test framework (the
// benchmark uses it too).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "tests/devices/qv6/ain7_layout.h"
#include "tests/devices/qv6/test_image.h"

namespace qv::test {

struct Ain7Image : Qv6TestImage {
    using Input = Ain7Layout::Input;

    // `bindings` are input 0's action list bindings, `pictures` the kind
    // combo's.
    explicit Ain7Image(int count = 13, std::array<VActionList2Form*, 6> bindings = {},
                       const IPictureList* pictures = nullptr) {
        layout.Build(elements, settings, *document->GetNode("configuration", true), image.GetRoot(), count, bindings,
                     pictures);
        tables = layout.tables;
        inputs = layout.inputs;
        settings.RequestCommit();
    }

    void SetNames(int i, std::vector<std::string> names) { layout.SetNames(i, std::move(names)); }
    Ain7Model Model() const { return layout.Model(); }

    Ain7Layout layout;
    VMostGlobalAinExtract* tables = nullptr;
    std::vector<Input> inputs;
};

}  // namespace qv::test

// The table of device module classes. The order of the table decides the
// order in which modules are asked for their match score (so ties) and the
// order of the controller's module list. A class exists in a program when its
// library registered a factory for it; it is created when it is also enabled
// in the settings (Options\Devices\<name>, which the program never writes).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/language_data.h"

namespace qv {

class IDeviceController;
class VPluggedMemoryMap;

// The class names without their prefix "VPluggedMemoryMap", as the settings
// name them, in table order.
inline constexpr std::array<std::string_view, 12> kMemoryMapClasses = {
    "01DA0_123_01", "08__D3__02",    "30__D3__82",    "19__D3__82", "23__D3__82", "A2__D3__80_v1",
    "A3__D3__80_v1", "31__D3__82", "A0__D3__02", "A0__D3__02_v2", "03__D3__02", "A2__D3__80",
};

// Makes a module with its owner and edition.
using TModuleFactory = std::function<std::unique_ptr<VPluggedMemoryMap>(IDeviceController& owner, int edition)>;

// The factories the program's device libraries registered, by class name.
// Made by the composition root and handed to the controller.
class TModuleFactories {
public:
    // False (and nothing registered) for a name outside the table.
    bool Register(std::string_view name, TModuleFactory factory);
    // The factory of a class, or none.
    const TModuleFactory* Find(std::string_view name) const;

    // The sections a device library adds to the built-in languages (its
    // frames' and reports' texts); registered with its modules, so that
    // every program that has the modules has their texts.
    void AddTexts(TBuiltInTexts texts) { AddBuiltInTexts(texts_, std::move(texts)); }
    const TBuiltInTextList& Texts() const { return texts_; }

private:
    std::map<std::string, TModuleFactory, std::less<>> factories_;
    TBuiltInTextList texts_;
};

}  // namespace qv

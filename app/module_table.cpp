/*
 * Factories are accepted only under names in kMemoryMapClasses, and a later one replaces an
 * earlier one of the same name. The std::less<> map lets Find look up a string_view without
 * building a string.
 */
#include "app/module_table.h"

#include <algorithm>

namespace qv {

bool TModuleFactories::Register(std::string_view name, TModuleFactory factory) {
    if (std::find(kMemoryMapClasses.begin(), kMemoryMapClasses.end(), name) == kMemoryMapClasses.end()) return false;
    factories_.insert_or_assign(std::string(name), std::move(factory));
    return true;
}

const TModuleFactory* TModuleFactories::Find(std::string_view name) const {
    const auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : &it->second;
}

}  // namespace qv

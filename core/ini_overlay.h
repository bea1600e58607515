// Overlay of one INI-like text onto another, as the language files are laid
// over the built-in texts. Both texts are lists of lines (Windows-1250); a
// section header is a line that, trimmed, is "[" name "]"; the key of any
// other line is its text before the first "=" (the whole line without one).
#pragma once

#include <string>
#include <vector>

namespace qv {

// Adds the sections and keys of `source` that `target` lacks; with
// `overwrite` also replaces target lines whose key the source line has.
// Sections whose name matches one of the `excluded` wildcard patterns are
// skipped, as are source lines before the first header and blank lines.
// Section names and keys compare with case. Returns whether `target` changed.
bool IniOverlay(std::vector<std::string>& target, const std::vector<std::string>& source,
                bool overwrite, const std::vector<std::string>& excluded = {});

}  // namespace qv

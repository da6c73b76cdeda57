#pragma once
// The part of a file's name that tells its type: what follows its last dot, or its last two
// dotted parts where the one before the last is short ("tar.gz", "pkg.tar.zst" gives "tar.zst"),
// so that the types of two parts are found. Leading dots make a hidden name, not an
// extension: ".bashrc" has none, ".config.json" has "json". The key keeps the name's bytes as
// they are (letter case, bytes that are not UTF-8); the type names decide what they mean.

#include <string_view>

namespace vorlent {

// Empty for a name without an extension, one that ends in a dot included.
std::string_view typeKeyOf(std::string_view name);

}  // namespace vorlent

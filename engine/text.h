#pragma once
// Texts in the engine are byte strings: file names on Linux are bytes, and the engine never
// decodes them. Only the window layer decodes, for display.

#include <string>
#include <string_view>

namespace vorlent {

// A to Z become a to z; every other byte, multi-byte characters included, stays as it is.
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline std::string toLowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = lowerAscii(c);
    return lowered;
}

inline std::string toUpperAscii(std::string_view text) {
    std::string raised(text);
    for (char& c : raised) c = upperAscii(c);
    return raised;
}

}  // namespace vorlent

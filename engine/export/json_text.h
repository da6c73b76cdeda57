#pragma once
// Names as JSON strings, byte for byte. A name is bytes, usually UTF-8 but not always: the
// export writes every byte of 0x80 and above as it is (never as a \u escape, which older
// readers of the format take wrongly for pairs of UTF-16 halves), and escapes only the quote,
// the backslash and the control characters, so that any name reads back to the same bytes.

#include <string>
#include <string_view>

namespace vorlent {

// Appends the name as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view bytes);

// Appends the UTF-8 bytes of one code point (at most 0x10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace vorlent

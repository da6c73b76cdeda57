#pragma once
// The order of the lists that sort by a size or count column: the files of the selected folder
// by "Size" and the duplicate names by "Count". Both lists share one SortDirection, which a
// header click flips with nextSortDirection before the list is sorted with CompareSizeText.
// Pure functions, callable from any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlent {

// What the ordering reads of a row: its caption and the text of its first sub-item, a count
// text such as "1,048,576" or plain digits such as "42".
struct SizeTextRow {
    std::string_view caption;
    std::string_view sizeText;
};

// The integer a count text stands for, read with every "," and every occurrence of the
// regional thousands separator (which may be several bytes long, or empty) taken out, so that
// "1,048,576", "1.048.576" (separator ".") and "-1,234" all read back. Nothing for any other
// text: empty, without a digit, a "-" anywhere but in front, any other character, or a value
// outside the 64-bit signed range.
std::optional<std::int64_t> ReadCountText(std::string_view text,
                                          std::string_view thousandsSeparator);

// The ordering handed to a list's sort: negative puts row1 before row2, positive after it, 0
// means equal. SortDirection +1 puts the largest value first, -1 the smallest; any other value
// counts as +1, so that the order stays consistent even before the first header click.
//
// Rows with equal values stand in ascending byte order of their captions, whatever the
// direction: bytes compare as unsigned, so "README.TXT" comes before "readme.txt", "a" before
// "ab", and a name that is not valid UTF-8 sorts by its bytes like any other.
//
// A row whose text does not read back as an integer (ReadCountText) comes after every row that
// does, in either direction, and such rows stand among themselves by caption. The program
// never makes one; the rule only keeps a sort well-defined if one appears.
int CompareSizeText(const SizeTextRow& row1, const SizeTextRow& row2, int SortDirection,
                    std::string_view thousandsSeparator);

// The SortDirection after a click on the size or count column: +1 when it was -1, -1 when it
// was +1, and +1 when it held anything else (0 at start), so the first click sorts the largest
// first.
int nextSortDirection(int current);

}  // namespace vorlent

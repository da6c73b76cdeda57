#include "session/listing/size_text_order.h"

#include <cstring>
#include <limits>

namespace vorlent {

namespace {

constexpr std::uint64_t kLargestMagnitude =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
// Up to this many digits no 64-bit value can overflow.
constexpr int kSafeDigits = 18;

int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Whether the separator stands at that place of the text.
bool separatorAt(const char* at, const char* end, std::string_view separator) {
    return static_cast<std::size_t>(end - at) >= separator.size() &&
           std::memcmp(at, separator.data(), separator.size()) == 0;
}

// The reading for every text and separator, with each digit checked for overflow.
std::optional<std::int64_t> readAnyCountText(std::string_view text,
                                             std::string_view thousandsSeparator) {
    const char* at = text.data();
    const char* const end = at + text.size();
    bool negative = false;
    bool readDigit = false;
    std::uint64_t magnitude = 0;
    while (at != end) {
        if (!thousandsSeparator.empty() && separatorAt(at, end, thousandsSeparator)) {
            at += thousandsSeparator.size();
            continue;
        }
        const char c = *at++;
        const auto digit = static_cast<unsigned char>(c - '0');
        if (digit < 10) {
            if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                __builtin_add_overflow(magnitude, digit, &magnitude) ||
                magnitude > kLargestMagnitude) {
                return std::nullopt;
            }
            readDigit = true;
        } else if (c == '-' && !negative && !readDigit) {
            negative = true;
        } else if (c != ',') {
            return std::nullopt;
        }
    }
    if (!readDigit)
        return std::nullopt;
    if (negative)
        return static_cast<std::int64_t>(0 - magnitude);
    if (magnitude == kLargestMagnitude)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::int64_t> ReadCountText(std::string_view text,
                                          std::string_view thousandsSeparator) {
    // A sort reads two texts per comparison, and a hundred thousand rows take over a million
    // comparisons: the common case (a separator of one byte or none, at most 18 digits) is
    // read without building the stripped text and without an overflow check per digit.
    if (thousandsSeparator.size() > 1)
        return readAnyCountText(text, thousandsSeparator);
    const char separator = thousandsSeparator.empty() ? ',' : thousandsSeparator.front();
    bool negative = false;
    int digits = 0;
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const auto digit = static_cast<unsigned char>(c - '0');
        if (digit < 10) {
            magnitude = magnitude * 10 + digit;
            ++digits;
        } else if (c == ',' || c == separator) {
            continue;
        } else if (c == '-' && !negative && digits == 0) {
            negative = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (digits > kSafeDigits)
        return readAnyCountText(text, thousandsSeparator);
    return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

int CompareSizeText(const SizeTextRow& row1, const SizeTextRow& row2, int SortDirection,
                    std::string_view thousandsSeparator) {
    const int direction = SortDirection == -1 ? -1 : 1;
    const std::optional<std::int64_t> a = ReadCountText(row1.sizeText, thousandsSeparator);
    const std::optional<std::int64_t> b = ReadCountText(row2.sizeText, thousandsSeparator);
    if (a && b) {
        if (*a < *b)
            return direction;
        if (*a > *b)
            return -direction;
    } else if (a.has_value() != b.has_value()) {
        return a ? -1 : 1;
    }
    // std::char_traits<char> compares bytes as unsigned char.
    return sign(row1.caption.compare(row2.caption));
}

int nextSortDirection(int current) {
    if (current == -1)
        return 1;
    if (current == 1)
        return -1;
    return 1;
}

}  // namespace vorlent

#include "engine/value_format.h"

#include <charconv>
#include <clocale>
#include <cstdio>

namespace vorlent {

namespace {

// An empty or missing separator counts as unreadable.
std::string separatorOr(const char* text, const char* fallback) {
    if (text == nullptr || *text == '\0')
        return fallback;
    return text;
}

// The magnitude of a value as unsigned, so that the most negative value has one too.
std::uint64_t magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

struct SizeUnit {
    std::int64_t bytes;
    const char* suffix;
};

constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = kKilo * 1024;
constexpr std::int64_t kGiga = kMega * 1024;

SizeUnit unitOf(std::int64_t size) {
    if (size >= kGiga)
        return {kGiga, " gb"};
    if (size >= kMega)
        return {kMega, " mb"};
    return {kKilo, " kb"};
}

}  // namespace

Separators Separators::fromLocale() {
    Separators separators;
    const std::lconv* numeric = std::localeconv();
    if (numeric == nullptr)
        return separators;
    separators.decimal = separatorOr(numeric->decimal_point, ".");
    separators.thousands = separatorOr(numeric->thousands_sep, ",");
    return separators;
}

std::string ValueFormat::FormatSize(std::int64_t size) const {
    std::string text;
    AppendSize(text, size);
    return text;
}

void ValueFormat::AppendSize(std::string& text, std::int64_t size) const {
    if (size < 0) {
        text += "n/a";
        return;
    }
    char digits[24];
    if (size < kKilo) {
        text.append(digits, std::to_chars(digits, digits + sizeof digits, size).ptr);
        text += " b";
        return;
    }
    const SizeUnit unit = unitOf(size);
    // Tenths of the quotient, an exact half rounded up, in integers only: the whole part and
    // the rounded tenths of the remainder are taken apart, so no product can overflow.
    const std::int64_t whole = size / unit.bytes;
    const std::int64_t remainder = size % unit.bytes;
    const std::int64_t remainderTenths = (remainder * 20 + unit.bytes) / (unit.bytes * 2);
    const std::uint64_t tenths =
        static_cast<std::uint64_t>(whole) * 10 + static_cast<std::uint64_t>(remainderTenths);
    text.append(digits, std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr);
    text += separators_.decimal;
    text.push_back(static_cast<char>('0' + tenths % 10));
    text += unit.suffix;
}

std::string ValueFormat::FormatCount(std::int64_t number) const {
    const std::string digits = std::to_string(magnitude(number));
    std::string text;
    text.reserve(digits.size() + (digits.size() / 3) * separators_.thousands.size() + 1);
    if (number < 0)
        text += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separators_.thousands;
        text += digits[i];
    }
    return text;
}

std::string ZeroPad(std::int64_t value, int width) {
    // Exactly what "%.*d" gives: at least width digits, the sign not counted ("-05"), a
    // negative width as if none were given, and no digit at all for 0 with width 0.
    const long long printed = value;
    const int length = std::snprintf(nullptr, 0, "%.*lld", width, printed);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*lld", width, printed);
    return text;
}

std::string StripSeparators(std::string_view text) {
    std::string stripped;
    stripped.reserve(text.size());
    for (char c : text) {
        if (c != ',')
            stripped += c;
    }
    return stripped;
}

std::string FormatElapsed(std::int64_t seconds) {
    // A steady clock never runs backwards; a negative span counts as none.
    if (seconds < 0)
        seconds = 0;
    return ZeroPad(seconds / 3600, 2) + ":" + ZeroPad(seconds / 60 % 60, 2) + ":" +
           ZeroPad(seconds % 60, 2);
}

}  // namespace vorlent

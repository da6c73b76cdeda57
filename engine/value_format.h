#pragma once
// The text forms of sizes, counts and times that the windows show.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlent {

// The decimal and thousands separators of the regional settings, read once at start. A
// separator may be several bytes long (UTF-8 locales).
struct Separators {
    std::string decimal = ".";
    std::string thousands = ",";

    // From the C library's numeric settings (setlocale must have run); an empty or unreadable
    // separator counts as the default.
    static Separators fromLocale();
};

class ValueFormat {
public:
    explicit ValueFormat(Separators separators = {}) : separators_(std::move(separators)) {}

    // "n/a" below 0; "N b" to 1023; then one decimal with " kb", " mb" or " gb".
    std::string FormatSize(std::int64_t size) const;
    // The same text added to the end of `text`, for writers of many.
    void AppendSize(std::string& text, std::int64_t size) const;
    // Digits grouped in threes with the thousands separator, "-" in front when negative.
    std::string FormatCount(std::int64_t number) const;

    const Separators& separators() const { return separators_; }

private:
    Separators separators_;
};

// The value in decimal digits, padded on the left with zeros to at least width digits.
std::string ZeroPad(std::int64_t value, int width);
// The text with every comma removed.
std::string StripSeparators(std::string_view text);
// Whole seconds as hours, minutes and seconds, two digits each at least: "02:05:09".
std::string FormatElapsed(std::int64_t seconds);

}  // namespace vorlent

#pragma once
// Which file names a search for duplicates admits. Names are compared as bytes, A to Z equal
// to a to z. The exact name is matched literally: a name that holds "*" or "?" is no pattern.
// The one pattern is the any-extension form of a name, its stem followed by ".*", which admits
// the stem with any extension or with none; its stem is matched literally too.

#include <string>
#include <string_view>

namespace vorlent {

// The any-extension pattern of a name: read from the end back to the last ".", ":" or "\";
// when that is a ".", the name is cut just before it, else (none of them, or a ":" or "\"
// first) the name stays whole; then ".*" is appended. "readme.txt" gives "readme.*",
// "makefile" "makefile.*", ".profile" ".*".
std::string AnyExtensionPattern(std::string_view name);

class DupNameMatch {
public:
    // Admits the name itself.
    static DupNameMatch exactName(std::string_view name);
    // Admits the stem of a pattern such as "readme.*" alone, or followed by "." and anything.
    // A pattern that does not end in ".*" admits itself alone.
    static DupNameMatch anyExtension(std::string_view pattern);
    // What SearchName admits: the exact name, or the pattern while AnyExtension is on.
    static DupNameMatch forSearch(std::string_view searchName, bool anyExtension) {
        return anyExtension ? DupNameMatch::anyExtension(searchName) : exactName(searchName);
    }

    bool matches(std::string_view name) const;

private:
    DupNameMatch(std::string_view stem, bool withExtension);

    std::string stem_;  // lower case
    bool withExtension_ = false;
};

}  // namespace vorlent

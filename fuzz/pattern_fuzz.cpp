// The listing pattern: "*" any run, "?" one byte, any other byte itself with ASCII letters in
// either case; a pattern ending in ".*" also admits the bare stem; "*" and "*.*" admit every
// name. The matcher is held against a plain table-filling matcher of the same rules.
//
// Input: the name, a zero byte, the pattern (no zero byte: the name alone, the empty pattern).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/file_system.h"
#include "fuzz/fuzz_check.h"

namespace {

using vorlent::fuzz::require;

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// reach[j] tells whether the pattern's first j bytes match the name's bytes taken so far.
bool globByTable(std::string_view name, std::string_view pattern) {
    std::vector<char> reach(pattern.size() + 1, 0);
    reach[0] = 1;
    for (std::size_t j = 1; j <= pattern.size() && pattern[j - 1] == '*'; ++j)
        reach[j] = 1;
    std::vector<char> next(reach.size());
    for (char c : name) {
        next[0] = 0;
        for (std::size_t j = 1; j <= pattern.size(); ++j) {
            const char p = pattern[j - 1];
            if (p == '*')
                next[j] = next[j - 1] || reach[j];  // the run ends here, or takes c as well
            else
                next[j] = reach[j - 1] && (p == '?' || folded(p) == folded(c));
        }
        reach.swap(next);
    }
    return reach[pattern.size()];
}

bool expectedMatch(std::string_view name, std::string_view pattern) {
    if (pattern == "*" || pattern == "*.*")
        return true;
    if (globByTable(name, pattern))
        return true;
    return pattern.ends_with(".*") && globByTable(name, pattern.substr(0, pattern.size() - 2));
}

std::string inUpperCase(std::string_view text) {
    std::string raised(text);
    for (char& c : raised) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return raised;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view name = input.substr(0, split);
    const std::string_view pattern =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const bool matches = vorlent::matchesPattern(name, pattern);
    // The table costs name x pattern bytes; long pairs are checked by the other properties.
    if (name.size() * pattern.size() <= 1 << 16)
        require(matches == expectedMatch(name, pattern), "agrees with the table matcher");

    require(vorlent::matchesPattern(name, "*"), "\"*\" admits every name");
    require(vorlent::matchesPattern(name, "*.*"), "\"*.*\" admits every name");
    require(vorlent::matchesPattern(name, std::string(name.size(), '?')),
            "as many \"?\" as the name has bytes admit it");
    require(!vorlent::matchesPattern(name, std::string(name.size() + 1, '?')),
            "one \"?\" more than the name has bytes does not admit it");
    require(vorlent::matchesPattern(inUpperCase(name), pattern) == matches,
            "the name's letter case does not count");
    require(vorlent::matchesPattern(name, inUpperCase(pattern)) == matches,
            "the pattern's letter case does not count");
    if (name.find_first_of("*?") == std::string_view::npos) {
        require(vorlent::matchesPattern(name, name), "a name without \"*\" or \"?\" admits itself");
        require(vorlent::matchesPattern(name, inUpperCase(name)),
                "a name admits itself in capitals");
        require(vorlent::matchesPattern(name, "*" + std::string(name)),
                "a leading \"*\" may take nothing");
    }
    if (pattern.find_first_of("*?") == std::string_view::npos) {
        const bool same = inUpperCase(name) == inUpperCase(pattern);
        require(matches == same, "a pattern without \"*\" or \"?\" admits only its own name");
    }
    if (matches && !pattern.ends_with(".*") && pattern != "*") {
        require(vorlent::matchesPattern(std::string(name) + "tail", std::string(pattern) + "*"),
                "a trailing \"*\" takes whatever follows");
    }
    return 0;
}

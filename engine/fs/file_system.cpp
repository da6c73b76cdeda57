#include "engine/fs/file_system.h"

#include "engine/names/duplicate_index.h"
#include "engine/text.h"

namespace vorlent {

namespace {

// "*" any run, "?" one byte, everything else one byte ignoring ASCII letter case. A "*" that
// fails to match further is retried one byte later, so the cost stays at name x pattern.
bool matchesGlob(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (admitsEveryName(pattern))
        return true;
    if (matchesGlob(name, pattern))
        return true;
    // "stem.*" also admits the bare stem, a name without extension.
    if (pattern.ends_with(".*"))
        return matchesGlob(name, pattern.substr(0, pattern.size() - 2));
    return false;
}

std::unique_ptr<DuplicateIndex> FileSystem::takeCountedNames(const std::string&) {
    return nullptr;
}

}  // namespace vorlent

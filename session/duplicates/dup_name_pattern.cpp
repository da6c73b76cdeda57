#include "session/duplicates/dup_name_pattern.h"

#include "engine/text.h"

namespace vorlent {

namespace {

constexpr std::string_view kAnyExtension = ".*";

// True when the name begins with the lower-case stem, A to Z equal to a to z.
bool beginsWithStem(std::string_view name, std::string_view stem) {
    if (name.size() < stem.size())
        return false;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (lowerAscii(name[i]) != stem[i])
            return false;
    }
    return true;
}

}  // namespace

std::string AnyExtensionPattern(std::string_view name) {
    const std::size_t mark = name.find_last_of(".:\\");
    std::string pattern(name);
    if (mark != std::string_view::npos && name[mark] == '.')
        pattern.resize(mark);
    pattern += kAnyExtension;
    return pattern;
}

DupNameMatch::DupNameMatch(std::string_view stem, bool withExtension)
    : stem_(toLowerAscii(stem)), withExtension_(withExtension) {}

DupNameMatch DupNameMatch::exactName(std::string_view name) {
    return DupNameMatch(name, false);
}

DupNameMatch DupNameMatch::anyExtension(std::string_view pattern) {
    if (!pattern.ends_with(kAnyExtension))
        return DupNameMatch(pattern, false);
    pattern.remove_suffix(kAnyExtension.size());
    return DupNameMatch(pattern, true);
}

bool DupNameMatch::matches(std::string_view name) const {
    if (!beginsWithStem(name, stem_))
        return false;
    if (name.size() == stem_.size())
        return true;
    return withExtension_ && name[stem_.size()] == '.';
}

}  // namespace vorlent

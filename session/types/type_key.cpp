#include "session/types/type_key.h"

namespace vorlent {

namespace {

// The part before the last may join it when it is no longer than this: "tar", "pkg", "gz".
constexpr std::size_t kShortPart = 4;

}  // namespace

std::string_view typeKeyOf(std::string_view name) {
    const std::size_t start = name.find_first_not_of('.');
    if (start == std::string_view::npos)
        return {};
    name.remove_prefix(start);
    const std::size_t last = name.rfind('.');
    if (last == std::string_view::npos || last + 1 == name.size())
        return {};
    const std::string_view before = name.substr(0, last);
    const std::size_t previous = before.rfind('.');
    if (previous != std::string_view::npos) {
        const std::size_t partLength = last - previous - 1;
        if (partLength > 0 && partLength <= kShortPart)
            return name.substr(previous + 1);
    }
    return name.substr(last + 1);
}

}  // namespace vorlent

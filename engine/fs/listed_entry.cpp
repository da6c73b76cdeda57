#include "engine/fs/listed_entry.h"

namespace vorlent {

std::vector<std::string_view> ListedEntry::names() const {
    std::vector<std::string_view> parts;
    std::string_view rest(relativePath);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            parts.push_back(rest);
            break;
        }
        if (slash > 0)
            parts.push_back(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
    }
    return parts;
}

std::string ListedEntry::nativePath() const {
    std::string path = volumeRoot;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += relativePath;
    return path;
}

}  // namespace vorlent

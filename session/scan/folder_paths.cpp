#include "session/scan/folder_paths.h"

#include <vector>

namespace vorlent {

namespace {

// The names from the root's child down to the folder; none for the root.
std::vector<const std::string*> namesDownTo(const FolderNode& folder) {
    std::vector<const std::string*> names;
    for (const FolderNode* at = &folder; at->parent != nullptr; at = at->parent)
        names.push_back(&at->record.FolderName);
    return {names.rbegin(), names.rend()};
}

const FolderNode& rootOf(const FolderNode& folder) {
    const FolderNode* at = &folder;
    while (at->parent != nullptr)
        at = at->parent;
    return *at;
}

void appendName(std::string& path, char separator, std::string_view name) {
    if (path.empty() || path.back() != separator)
        path.push_back(separator);
    path.append(name);
}

}  // namespace

std::string folderPathText(const FolderNode& folder) {
    std::string path = rootOf(folder).record.FolderName;
    for (const std::string* name : namesDownTo(folder))
        appendName(path, '\\', *name);
    return path;
}

std::string nativeFolderPath(const FolderNode& folder, std::string_view mountPoint) {
    std::string path(mountPoint);
    for (const std::string* name : namesDownTo(folder))
        appendName(path, '/', *name);
    return path;
}

std::string nativeFilePath(const FolderNode& folder, std::string_view mountPoint,
                           std::string_view fileName) {
    std::string path = nativeFolderPath(folder, mountPoint);
    appendName(path, '/', fileName);
    return path;
}

}  // namespace vorlent

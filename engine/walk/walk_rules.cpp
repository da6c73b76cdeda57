#include "engine/walk/walk_rules.h"

namespace vorlent {

std::unique_ptr<FolderNode> makeFolderNode(std::string_view name) {
    auto node = std::make_unique<FolderNode>();
    node->imageIndex = kClosedFolder;
    node->selectedImageIndex = kOpenFolder;
    node->record.FolderName.assign(name);
    return node;
}

}  // namespace vorlent

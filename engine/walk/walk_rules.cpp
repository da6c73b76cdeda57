/*
 * Builds a subfolder's node unattached to any parent; WalkThread::addSubfolder then passes it to
 * addChild.
 */
#include "engine/walk/walk_rules.h"

#include "engine/text.h"

namespace vorlent {

std::unique_ptr<FolderNode> makeFolderNode(std::string_view name) {
    auto node = std::make_unique<FolderNode>();
    node->text = toLowerAscii(name);
    node->imageIndex = kClosedFolder;
    node->selectedImageIndex = kOpenFolder;
    // Keeps the letter case that text loses: "Docs" here, "docs" there.
    node->record.FolderName.assign(name);
    return node;
}

}  // namespace vorlent

#include "session/scan/folder_caption.h"

#include "engine/text.h"

namespace vorlent {

std::string folderCaption(const FolderNode& node, const ValueFormat& format,
                          std::string_view rootName) {
    std::string caption;
    if (node.parent != nullptr)
        caption = toLowerAscii(node.record.FolderName);
    else if (!rootName.empty())
        caption = rootName;
    else
        caption = node.record.FolderName;
    if (node.imageIndex >= kDriveNotReady) {
        caption += kNotReadySuffix;
    } else {
        caption += " - ";
        caption += format.FormatSize(node.record.total());
    }
    return caption;
}

}  // namespace vorlent

#include "session/scan/folder_caption.h"

#include "engine/text.h"

namespace vorlent {

void appendFolderCaption(std::string& text, const FolderNode& node, const ValueFormat& format,
                         std::string_view rootName) {
    if (node.parent != nullptr) {
        for (const char c : node.record.FolderName)
            text.push_back(lowerAscii(c));
    } else {
        text += rootName.empty() ? std::string_view(node.record.FolderName) : rootName;
    }
    if (node.imageIndex >= kDriveNotReady) {
        text += kNotReadySuffix;
    } else {
        text += " - ";
        format.AppendSize(text, node.record.total());
    }
}

std::string folderCaption(const FolderNode& node, const ValueFormat& format,
                          std::string_view rootName) {
    std::string caption;
    appendFolderCaption(caption, node, format, rootName);
    return caption;
}

}  // namespace vorlent

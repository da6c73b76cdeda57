#pragma once
// The caption of a folder as the tree shows it and the report writes it: the folder's name in
// lower case (the root's text as the scan named it), then " - " and its total as a size text;
// a drive that was not ready shows " - Drive not ready" instead of a size. The caption is made
// when it is asked for, from the node's record: a tree of a million folders keeps none, which
// saves a string in every node, and nothing has to caption the tree before it is shown.

#include <string>
#include <string_view>

#include "engine/scan_model.h"
#include "engine/value_format.h"

namespace vorlent {

inline constexpr std::string_view kNotReadySuffix = " - Drive not ready";

// The root is the node without a parent; `rootName`, where given, names it instead of its
// record (the command line's report names a scanned directory by its place on the volume).
std::string folderCaption(const FolderNode& node, const ValueFormat& format,
                          std::string_view rootName = {});
// The same caption added to the end of `text`, which a writer of many lines reuses.
void appendFolderCaption(std::string& text, const FolderNode& node, const ValueFormat& format,
                         std::string_view rootName = {});

}  // namespace vorlent

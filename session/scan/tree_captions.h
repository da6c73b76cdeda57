#pragma once
// The captions of the folder tree after a scan: each node's lower-case name, then " - " and
// its total as a size text, or the "drive not ready" suffix for a drive that was not. A
// million folders take a quarter of a second on one thread, on the way to the windows'
// "Ready", so the tree is cut into subtrees of about equal size that several threads caption
// side by side; every node is captioned by one thread only.

#include <string_view>

#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/value_format.h"

namespace vorlent {

// Appends the caption to the root's text and to every node's below it, on the calling thread
// and on at most `helpers` more started through `threads` (fewer when the system refuses
// some, none for a small tree).
void captionFolderTree(FolderNode& root, const ValueFormat& format, std::string_view notReadySuffix,
                       ThreadStarter& threads, unsigned helpers);

}  // namespace vorlent

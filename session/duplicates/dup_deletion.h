#pragma once
// The deletion of the files of the selected rows, from the top of the list down, one file at
// a time, after one question for all and one more for each read-only, hidden or system file
// (or one whose attributes cannot be read). Every file is reached by its row's real names and
// checked to be the file listed (dup_dialog_file_system.h); a row never names a file by its
// lower-case texts. The first deletion that fails shows a message and ends it all.

#include "engine/fs/dup_dialog_file_system.h"
#include "session/duplicates/dup_file_view.h"

namespace vorlent {

inline constexpr char kConfirmDeleteCaption[] = "Confirm Delete";
inline constexpr char kDeleteQuestion[] =
    "This will permanently delete selected file(s).  Do you wish to continue?";
inline constexpr char kProtectedFileQuestion[] =
    "Selected file is a read-only, hidden or system file.  Remove it anyways?";
inline constexpr char kDeleteProblemMessage[] = "There was a problem deleting the selected file.";

// Deletes the selected rows' files on the window thread; true when at least one was deleted
// (its row removed). Asks first, with No as the default; any answer but Yes deletes nothing.
// A protected file answered with No keeps its row, deselected. A deletion that fails leaves the
// row and every other selected row selected, the rows removed before removed, and the file's
// attributes cleared.
bool DeleteSelectedRows(DupFileView& view, DupDialogFileSystem& fileSystem);

}  // namespace vorlent

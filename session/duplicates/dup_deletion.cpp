#include "session/duplicates/dup_deletion.h"

#include <cstdint>
#include <optional>

#include "engine/fs/file_system.h"

namespace vorlent {

namespace {

constexpr std::int64_t kProtected = kReadOnly | kHidden | kSystem;

}  // namespace

bool DeleteSelectedRows(DupFileView& view, DupDialogFileSystem& fileSystem) {
    if (view.ask({kConfirmDeleteCaption, kDeleteQuestion, DupAnswer::No}) != DupAnswer::Yes)
        return false;
    bool deleted = false;
    int row = 0;
    while (view.hasSelectedRow()) {
        const int last = view.rowCount() - 1;
        while (row < last && !view.isRowSelected(row))
            ++row;
        // Every selected row lies at or below the position, which only moves past rows that
        // are not selected; a view that says otherwise ends the loop rather than spin.
        if (!view.isRowSelected(row))
            break;
        view.focusRow(row);
        // A copy: the row goes with its removal.
        const ListedFile* listed = view.listedFile(row);
        // The clearing may bring the copy's record of the file up to date.
        std::optional<ListedFile> file = listed ? std::optional<ListedFile>(*listed) : std::nullopt;
        const std::int64_t attributes = file ? fileSystem.fileAttributes(*file) : -1;
        if (attributes < 0 || (attributes & kProtected) != 0) {
            if (view.ask({kConfirmDeleteCaption, kProtectedFileQuestion, DupAnswer::No}) !=
                DupAnswer::Yes) {
                view.deselectRow(row);
                continue;
            }
        }
        if (file)
            fileSystem.clearFileAttributes(*file);
        if (!file || fileSystem.deleteFile(*file) != 0) {
            view.showMessage(kDeleteProblemMessage);
            return deleted;
        }
        view.removeRow(row);
        deleted = true;
    }
    return deleted;
}

}  // namespace vorlent

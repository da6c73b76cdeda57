#include "session/scan/selected_folder.h"

namespace vorlent {

std::optional<SelectedFolderFigures> selectedFolderFigures(const FolderRecord* record,
                                                           const ValueFormat& format) {
    if (record == nullptr)
        return std::nullopt;
    return SelectedFolderFigures{
        format.FormatCount(record->SubFolderCount.get()),
        format.FormatSize(record->SubFileBytes.get()),
        format.FormatCount(record->FileCount.get()),
        format.FormatSize(record->FileBytes.get()),
    };
}

}  // namespace vorlent

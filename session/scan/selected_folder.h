#pragma once
// The figures of the folder selected in the folder tree: what DirTreeChange shows in the four
// "In selected folder" labels. A pure function of the folder's record; the window thread calls
// it on every change of selection and sets the captions in the order given.

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/scan/scan_view.h"

namespace vorlent {

struct SelectedFolderFigures {
    std::string fifoldercount;  // folders directly inside it: FormatCount(SubFolderCount)
    std::string fifolderspace;  // bytes of all files below it, its own not included:
                                // FormatSize(SubFileBytes)
    std::string fifilecount;    // files directly inside it: FormatCount(FileCount)
    std::string fifilespace;    // their bytes: FormatSize(FileBytes)

    // The four labels with their texts, in the order DirTreeChange sets them.
    std::array<std::pair<Caption, std::string>, 4> inOrder() const {
        return {{{Caption::fifoldercount, fifoldercount},
                 {Caption::fifolderspace, fifolderspace},
                 {Caption::fifilecount, fifilecount},
                 {Caption::fifilespace, fifilespace}}};
    }
};

// The figures of that folder's record; nothing for nullptr, and then the labels keep what they
// show. The caller passes nullptr when the selection is empty and while the tree is in an
// update (a clearing may be releasing the records then), so no released record is ever read.
// The counters may still be growing while a walk runs; each is read whole.
std::optional<SelectedFolderFigures> selectedFolderFigures(const FolderRecord* record,
                                                           const ValueFormat& format);

}  // namespace vorlent

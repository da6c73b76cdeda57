#pragma once
// The duplicate files dialog's file system on the machine: the search's folders of
// linux_search_folder.h and the listed files of linux_listed_file.h.

#include <memory>
#include <string>

#include "engine/fs/dup_dialog_file_system.h"

namespace vorlent {

class LinuxDupDialogFileSystem final : public DupDialogFileSystem {
public:
    // A search holds one descriptor per folder level, so the process may use as many as it
    // is allowed to.
    LinuxDupDialogFileSystem();

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override;
    std::int64_t fileAttributes(const ListedFile& file) override;
    bool clearFileAttributes(ListedFile& file) override;
    int deleteFile(const ListedFile& file) override;
};

}  // namespace vorlent

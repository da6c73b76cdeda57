#pragma once
// A file of a real volume as the duplicate search lists it: by its folders, opened one by
// one from the root, and its details as the search reads them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/fs/linux_dup_dialog_file_system.h"
#include "tests/engine/dup_temp_volume.h"

namespace vorlent::testsupport {

inline ListedFile listedBySearch(LinuxDupDialogFileSystem& files, const std::string& root,
                                 const Names& names) {
    ListedFile file;
    file.volumeRoot = root;
    std::unique_ptr<SearchFolder> folder = files.openSearchRoot(root);
    for (std::size_t at = 0; folder && at + 1 < names.size(); ++at)
        folder = folder->openSubfolder(names[at]).folder;
    for (const std::string& name : names)
        file.relativePath += (file.relativePath.empty() ? "" : "/") + name;
    const std::optional<SearchFileDetails> details =
        folder ? folder->details(names.back()) : std::nullopt;
    EXPECT_TRUE(details) << file.relativePath;
    if (details) {
        file.device = details->device;
        file.inode = details->inode;
        file.mount = details->mount;
        file.life = details->life;
    }
    return file;
}

}  // namespace vorlent::testsupport

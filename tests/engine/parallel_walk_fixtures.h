#pragma once
// Helpers for the tests of the walk on several threads: the whole result of a walk as text,
// to compare a walk on several threads with the sequential one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/fs/drive_table.h"
#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"

namespace vorlent::paralleltest {

inline std::string name(const char* stem, int number) {
    return stem + std::to_string(number);
}

inline void buildEqualSizes(MemoryFileSystem& fs) {
    // 75 files of one size spread over folders, with files before and after the subfolders in
    // each listing, so that which 20 stand in the table depends on depth-first order alone.
    for (int top = 0; top < 5; ++top) {
        const std::string folder = "/c/" + name("t", top);
        fs.addFile(folder + "/before", 7);
        for (int sub = 0; sub < 3; ++sub) {
            const std::string inner = folder + "/" + name("u", sub);
            for (int file = 0; file < 4; ++file)
                fs.addFile(inner + "/" + name("f", file), 7);
            fs.addFile(inner + "/zero", 0);
        }
        fs.addFile(folder + "/after", 7);
        fs.addFile("/c/" + name("root", top), 7);
    }
    for (int file = 0; file < 30; ++file)
        fs.addFile("/c/zeros/" + name("z", file), 0);
}

inline void buildHardLinks(MemoryFileSystem& fs) {
    const auto link = [](std::uint64_t inode, std::uint32_t links) {
        return MemoryFileOptions{.inode = inode, .linkCount = links};
    };
    // The first link in depth-first order lies in a subfolder listed before a later link in
    // the root, and deeper than links that a thread may meet first.
    fs.addFolder("/c/a");
    fs.addFile("/c/a/deep/er/first", 9000, link(1, 4));
    fs.addFile("/c/a/second", 9000, link(1, 4));
    fs.addFile("/c/root-link", 9000, link(1, 4));
    fs.addFile("/c/z/last", 9000, link(1, 4));
    // Late bytes that change the order of siblings: p/b's linked 10 puts it before p/a's 5,
    // and q/a's linked 10 ties q/b's plain 10, which keeps the listing order.
    fs.addFile("/c/p/a/plain", 5).addFile("/c/p/b/linked", 10, link(2, 2));
    fs.addFile("/c/q/a/linked", 10, link(3, 2)).addFile("/c/q/b/plain", 10);
    fs.addFile("/c/zz/p-b-again", 10, link(2, 2)).addFile("/c/zz/q-a-again", 10, link(3, 2));
    // Links of equal size competing for the last slots with plain files of that size, and
    // links too small for the table once it is full.
    for (int file = 0; file < 25; ++file) {
        fs.addFile("/c/equal/" + name("plain", file), 500);
        fs.addFile("/c/equal/" + name("linked", file), 500, link(100 + file, 2));
        fs.addFile("/c/equal2/" + name("again", file), 500, link(100 + file, 2));
        fs.addFile("/c/small/" + name("s", file), 3, link(200 + file, 3));
        fs.addFile("/c/small/more/" + name("s", file), 3, link(200 + file, 3));
    }
    // Two links in one folder, and one whose other links lie outside the walk.
    fs.addFile("/c/same/one", 77, link(300, 2)).addFile("/c/same/two", 77, link(300, 2));
    fs.addFile("/c/alone", 66, link(301, 5));
}

// Everything a walk leaves in the model, the folder paths of empty Top 20 slots included
// (they are what stood there before, moved down).
inline std::string describeWholeModel(const ScanModel& model) {
    std::string text = walktest::describeModel(model);
    for (const TopFileEntry& entry : model.topFiles)
        text += "path " + entry.FolderPath + "\n";
    return text;
}

// Walks the drive's root into a model prepared as the scan run prepares it, with the
// sequential walk (threads 0) or on that many threads; the model's text, or the fault found
// in its sums.
inline std::string walkToText(FileSystem& fileSystem, const ScanDrive& drive, unsigned threads,
                              std::int64_t clusterSize = 4096,
                              const std::function<void(ScanModel&)>& prepare = {}) {
    ScanModel model;
    walktest::prepareModel(model, drive.rootText, clusterSize);
    if (prepare)
        prepare(model);
    if (threads == 0) {
        FolderWalk(model, fileSystem).WalkFolder(drive, *model.root);
    } else {
        ParallelFolderWalk(model, fileSystem, threads).WalkFolder(drive, *model.root);
    }
    if (auto consistent = walktest::treeIsConsistent(model); !consistent)
        return std::string("inconsistent: ") + consistent.message();
    return describeWholeModel(model);
}

}  // namespace vorlent::paralleltest

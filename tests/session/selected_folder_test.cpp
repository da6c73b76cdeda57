#include "session/scan/selected_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/fs/drive_table.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "engine/walk/folder_walk.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Root: two files of its own, three top-level folders, one of which (only) holds nothing but
// two subfolders with files.
void addTree(MemoryFileSystem& memory) {
    memory.addFile("/c/boot.ini", 900);
    memory.addFile("/c/io.sys", 48);
    memory.addFolder("/c/empty");
    memory.addFile("/c/docs/letter.txt", 2048);
    // Exactly 1 mb, so the small files vanish in the rounding: all files together make 1,052,085
    // bytes, which is 1.003 mb and shows as "1.0 mb".
    memory.addFile("/c/only/a/one.bin", 1048576);
    memory.addFile("/c/only/b/two.bin", 512);
    // This folder lies two levels below "only", so it is not among the 2 subfolders expected
    // there.
    memory.addFile("/c/only/b/deeper/three.bin", 1);
}

// Looks at direct children only and matches the name exactly. The node stays owned by the parent;
// nullptr means no such child.
const FolderNode* childNamed(const FolderNode& parent, const std::string& name) {
    for (const auto& child : parent.children) {
        if (child->record.FolderName == name)
            return child.get();
    }
    return nullptr;
}

TEST(SelectedFolderTest, FiguresOfTheRootAndOfAFolderOfSubfoldersOnly) {
    MemoryFileSystem memory;
    addTree(memory);
    DriveTable drives;
    drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
    ScanModel model;
    model.root = std::make_unique<FolderNode>();
    model.root->record.FolderName = "C:\\";
    // The table holds the letter as c and the lookup passes C; the test needs both to lead to /c.
    FolderWalk(model, memory).WalkFolder(resolveScanDrive('C', drives), *model.root);
    const FolderNode* only = childNamed(*model.root, "only");
    ASSERT_NE(only, nullptr);
    const ValueFormat format;

    // The root: its top-level folders, the bytes of every file below it, its own files.
    auto root = selectedFolderFigures(&model.root->record, format);
    ASSERT_TRUE(root);
    EXPECT_THAT(
        root->inOrder(),
        ElementsAre(Pair(Caption::fifoldercount, "3"), Pair(Caption::fifolderspace, "1.0 mb"),
                    Pair(Caption::fifilecount, "2"), Pair(Caption::fifilespace, "948 b")));

    auto folder = selectedFolderFigures(&only->record, format);
    ASSERT_TRUE(folder);
    EXPECT_THAT(
        folder->inOrder(),
        ElementsAre(Pair(Caption::fifoldercount, "2"), Pair(Caption::fifolderspace, "1.0 mb"),
                    Pair(Caption::fifilecount, "0"), Pair(Caption::fifilespace, "0 b")));
}

TEST(SelectedFolderTest, LargeFiguresUseTheRegionalSeparatorsAndNoFolderGivesNothing) {
    FolderRecord record;
    record.SubFolderCount.set(12345);
    record.SubFileBytes.set(1536);
    record.FileCount.set(1000000);
    record.FileBytes.set(5368709120);  // 5 GiB, past the 32-bit range
    // The decimal separator comes first, then the thousands separator: 1536 / 1024 = 1.5 is
    // written "1,5 kb", and 12345 becomes "12.345".
    const ValueFormat format(Separators{",", "."});

    auto figures = selectedFolderFigures(&record, format);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->fifoldercount, "12.345");
    EXPECT_EQ(figures->fifolderspace, "1,5 kb");
    EXPECT_EQ(figures->fifilecount, "1.000.000");
    EXPECT_EQ(figures->fifilespace, "5,0 gb");

    EXPECT_FALSE(selectedFolderFigures(nullptr, format));
}

}  // namespace
}  // namespace vorlent

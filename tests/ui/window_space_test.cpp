// The tooltips that tell what the space is made of: "File space" sets the scan's total beside
// the drive's used space, and each folder of the tree gives its total and its size on disk.

#include <gtest/gtest.h>

#include <QLabel>

#include "tests/engine/walk_fixtures.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"

namespace vorlent {
namespace {

// Drive c: 4096 clusters of 1 kb, 512 of them free, so 3.5 mb used; autoexec.bat of 300 bytes
// and dos\command.com of 5000, which the memory volume gives whole 512-byte blocks.
TEST(SpaceToolTipsTest, FileSpaceAndEveryFolderTellWhatTheirSpaceIsMadeOf) {
    WindowBench bench(
        [](MemoryFileSystem& memory) { memory.addFolder("/c/locked").setUnreadable("/c/locked"); });
    TVorlentForm& form = bench.begin('c');
    ASSERT_TRUE(bench.waitForScanEnd());
    QCoreApplication::processEvents();

    EXPECT_EQ(form.driveusedlabel->text(), "5.2 kb");
    const QString gap = form.driveusedlabel->toolTip();
    for (const char* line : {
             "File space is the sum of the sizes of the files scanned: 5.2 kb.\n",
             "The drive's used space (drive size less drive available) is 3.5 mb.\n",
             "  less 0 b in sparse files",
             "  plus 332 b for the unfilled ends of the files' last blocks",
             "  = 5.5 kb on disk for the files scanned\n",
             "  plus 3.5 mb of used space that no scanned file holds",
             "  = 3.5 mb used\n",
             "  0 b at further names of files with several hard links",
             "  1 folder could not be read",
             "  0 mount points were not entered",
         }) {
        EXPECT_TRUE(gap.contains(QString::fromUtf8(line))) << line << "\nin\n" << gap.toStdString();
    }

    const toolkit::FolderTreeModel& tree = form.DirTree->folderModel();
    const FolderNode& root = *bench.app->model().root;
    const auto toolTipOf = [&](const FolderNode* node) {
        return tree.data(tree.indexOf(node), Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(toolTipOf(walktest::folderAt(root, {"dos"})),
              "Total: 4.9 kb (5,000 bytes)\nSize on disk: 5.0 kb (5,120 bytes)");
    EXPECT_EQ(toolTipOf(&root), "Total: 5.2 kb (5,300 bytes)\nSize on disk: 5.5 kb (5,632 bytes)");
}

}  // namespace
}  // namespace vorlent

// The round trip on a real volume: the export of a fixture with awkward names, hard links, a
// symbolic link, a sparse file, a locked folder and an inner mount point, read back, walks to
// the model the walk of the folders gives: tree, totals, Top 20 and duplicate rows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/export/export_file_system.h"
#include "engine/export/export_reader.h"
#include "engine/export/export_walk.h"
#include "engine/fs/linux_file_system.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/awkward_tree.h"

namespace vorlent {
namespace {

using testsupport::AsOrdinaryUser;
using walktest::describeModel;

std::string walkedModel(FileSystem& fs, const std::string& root, unsigned threads) {
    DriveTable drives;
    drives.add(walktest::driveAt('c', root));
    ScanModel model;
    walktest::prepareModel(model, "C:\\", 4096);
    if (threads == 1)
        FolderWalk(model, fs).WalkFolder(resolveScanDrive('c', drives), *model.root);
    else
        ParallelFolderWalk(model, fs, threads)
            .WalkFolder(resolveScanDrive('c', drives), *model.root);
    orderChildren(*model.root);
    return describeModel(model);
}

TEST(ExportRealVolume, TheExportWalksToTheScanOfTheVolume) {
    testsupport::TempTree tree;
    if (!testsupport::makeAwkwardTree(tree))
        GTEST_SKIP() << "the fixture needs the superuser, who may mount";
    LinuxFileSystem machine;
    std::string direct;
    std::string text;
    {
        AsOrdinaryUser nobody;
        ASSERT_TRUE(nobody.acting());
        direct = walkedModel(machine, tree.root(), 1);
        DriveTable drives;
        drives.add(walktest::driveAt('c', tree.root()));
        ExportWriter writer([&text](std::string_view bytes) {
            text.append(bytes);
            return true;
        });
        writer.begin({"test", "1", 0, std::nullopt});
        struct stat status;
        ASSERT_EQ(stat(tree.root().c_str(), &status), 0);
        const std::atomic<bool> never{false};
        const ExportCounts counts =
            exportDrive(resolveScanDrive('c', drives), machine, writer, tree.root(),
                        {static_cast<std::uint64_t>(status.st_dev), 4, nullptr}, never);
        ASSERT_TRUE(writer.finish());
        EXPECT_EQ(counts.folders, 5);  // docs, docs/letters, photos, locked, inner
    }
    // What the format says of each awkward entry.
    EXPECT_NE(text.find("{\"name\":\"locked\",\"read_error\":true}]"), std::string::npos);
    EXPECT_NE(text.find("{\"name\":\"inner\",\"excluded\":\"othfs\"}]"), std::string::npos);
    EXPECT_NE(text.find("\"name\":\"latest\",\"asize\":11"), std::string::npos);
    EXPECT_NE(text.find("\"hlnkc\":true,\"nlink\":2"), std::string::npos);
    EXPECT_NE(text.find("{\"name\":\"pipe\",\"notreg\":true"), std::string::npos);
    EXPECT_NE(text.find("{\"name\":\"sparse.img\",\"asize\":1073741824,\"mtime\""),
              std::string::npos);
    EXPECT_NE(text.find(testsupport::kInvalidUtf8Name), std::string::npos);

    std::size_t at = 0;
    ExportReadResult read = readExport([&](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        return static_cast<long>(n);
    });
    ASSERT_TRUE(read.tree) << read.message();
    ExportFileSystem fromFile(tree.root(), std::move(read.tree));
    EXPECT_EQ(walkedModel(fromFile, tree.root(), 1), direct);
    // The walk on several threads over the file gives the same.
    EXPECT_EQ(walkedModel(fromFile, tree.root(), 4), direct);
}

}  // namespace
}  // namespace vorlent

// A scan written as an export file and read back: the walk over the file's tree gives the very
// model the walk over the folders gave (a differential check of the tree, the totals, the Top
// 20 and the duplicate rows), and every name reads back to its bytes.

#include <gtest/gtest.h>

#include <string>

#include "engine/export/export_dup_dialog_file_system.h"
#include "engine/export/export_file_system.h"
#include "engine/export/export_reader.h"
#include "engine/export/export_walk.h"
#include "engine/export/export_writer.h"
#include "engine/export/scan_file_routing.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using walktest::describeModel;
using walktest::prepareModel;

const std::string kLongName(255, 'n');
const std::string kInvalidUtf8 = "bad\xff\xfe\xc3";

// The export of the memory volume at /c, as text.
std::string exportOf(MemoryFileSystem& fs, const ExportMetadata& metadata = {},
                     unsigned threads = 1) {
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    std::string text;
    ExportWriter writer([&text](std::string_view bytes) {
        text.append(bytes);
        return true;
    });
    writer.begin(metadata);
    const std::atomic<bool> never{false};
    exportDrive(resolveScanDrive('c', drives), fs, writer, "/c", {1, threads, nullptr}, never);
    EXPECT_TRUE(writer.finish());
    return text;
}

ExportReadResult readText(const std::string& text) {
    std::size_t at = 0;
    return readExport([&](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min(size, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        return static_cast<long>(n);
    });
}

// The model the sequential walk (or the walk on that many threads) makes of a file system's
// drive at that root path.
std::string walkedModel(FileSystem& fs, const std::string& root, unsigned threads = 1) {
    DriveTable drives;
    drives.add(walktest::driveAt('c', root));
    ScanModel model;
    prepareModel(model, "C:\\", 4096);
    if (threads == 1)
        FolderWalk(model, fs).WalkFolder(resolveScanDrive('c', drives), *model.root);
    else
        ParallelFolderWalk(model, fs, threads)
            .WalkFolder(resolveScanDrive('c', drives), *model.root);
    orderChildren(*model.root);
    return describeModel(model);
}

class ExportRoundTrip : public ::testing::Test {
protected:
    ExportRoundTrip() {
        fs.addFile("/c/photos/holiday.jpg", 90000);
        fs.addFile("/c/photos/" + kInvalidUtf8, 12);
        fs.addFile("/c/photos/back\\slash", 30);
        fs.addFile("/c/new\nline", 7);
        fs.addFile("/c/" + kLongName, 255);
        fs.addFile("/c/tab\tquote\"\x01", 3);
        // Two names of one file, in two folders: its bytes and its Top 20 place once.
        fs.addFile("/c/docs/linked.bin", 5000, {.inode = 77, .linkCount = 2});
        fs.addFile("/c/photos/linked.bin", 5000, {.inode = 77, .linkCount = 2});
        fs.addFile("/c/docs/readme.txt", 700);
        fs.addFile("/c/readme.txt", 6);
        // A file of an overlay's other layer: the same inode on another device.
        fs.addFile("/c/docs/layer.bin", 5000, {.inode = 77, .device = 9, .linkCount = 2});
        fs.addFolder("/c/locked");
        fs.addFile("/c/locked/secret", 1);
        fs.setUnreadable("/c/locked");
        fs.addFolder("/c/empty");
        fs.addFile("/c/huge", std::int64_t{1} << 62);
    }

    MemoryFileSystem fs;
};

TEST_F(ExportRoundTrip, TheFileScansToTheScanOfTheFolders) {
    const std::string sequential = exportOf(fs);
    ExportReadResult read = readText(sequential);
    ASSERT_TRUE(read.tree) << read.message();
    ExportFileSystem fromFile("/c", std::move(read.tree));
    EXPECT_EQ(walkedModel(fromFile, "/c"), walkedModel(fs, "/c"));
    EXPECT_EQ(fs.openListings(), 0);
    // On several threads, from names counted as the file was read.
    ExportFileSystem again("/c", readText(sequential).tree);
    EXPECT_EQ(walkedModel(again, "/c", 3), walkedModel(fs, "/c", 3));
    // Listed ahead on several threads, the export is the same, byte for byte.
    EXPECT_EQ(exportOf(fs, {}, 4), sequential);
    EXPECT_EQ(fs.openListings(), 0);
}

// The names counted as the file is read are those of the files the first walk meets, in the
// folders it lists: not those a folder that could not be read or a mount point holds in the
// file. A second walk of the same tree counts them itself.
TEST(ExportCountedNames, AreTheNamesOfTheFilesTheWalkMeets) {
    const std::string text =
        R"([1,2,{"progname":"ncdu"},[{"name":"/c"},{"name":"a.txt"},{"name":"A.TXT"},)"
        R"([{"name":"locked","read_error":true},{"name":"a.txt"},{"name":"hidden.bin"}],)"
        R"([{"name":"mnt","excluded":"othfs"},{"name":"a.txt"}],)"
        R"([{"name":"sub"},{"name":"a.txt"},[{"name":"deeper"},{"name":"hidden.bin"},)"
        R"({"name":"x"}]],{"name":"x"}]])";
    for (const unsigned threads : {1u, 3u}) {
        ExportReadResult read = readText(text);
        ASSERT_TRUE(read.tree) << read.message();
        ExportFileSystem fromFile("/c", std::move(read.tree));
        const std::string counted = walkedModel(fromFile, "/c", threads);
        EXPECT_EQ(counted, walkedModel(fromFile, "/c", threads)) << threads << " threads";
        // "a.txt" three times in the folders walked (five in the file), "x" twice,
        // "hidden.bin" once (twice in the file).
        EXPECT_NE(counted.find("duplicate a.txt x3\nduplicate x x2\nDuplicateCount 5\n"),
                  std::string::npos)
            << counted;
    }
}

// The windows' file system beside the machine's hands the counted names on, once, for the
// walk of the file's whole tree, and none for the machine's folders or a folder in the file.
TEST(ExportCountedNames, AreHandedOnceForTheWholeTreeBesideTheMachine) {
    ExportReadResult read =
        readText(R"([1,2,{},[{"name":"/c"},[{"name":"sub"},{"name":"f"}],{"name":"f"}]])");
    ASSERT_TRUE(read.tree) << read.message();
    auto machine = std::make_unique<MemoryFileSystem>();
    machine->addFile("/c/f", 1);
    FileSystemWithScanFile routed(std::move(machine), std::make_unique<ExportFileSystem>(
                                                          "scan.json:/c", std::move(read.tree)));
    EXPECT_EQ(routed.takeCountedNames("/c"), nullptr);
    EXPECT_EQ(routed.takeCountedNames("scan.json:/c/sub"), nullptr);
    const std::unique_ptr<DuplicateIndex> counted = routed.takeCountedNames("scan.json:/c");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->duplicateCount(), 2);
    EXPECT_EQ(routed.takeCountedNames("scan.json:/c"), nullptr);
}

TEST_F(ExportRoundTrip, NamesReadBackToTheirBytesAndHighBytesAreWrittenRaw) {
    const std::string text = exportOf(fs);
    // Every byte of 0x80 and above as it is, never as a \u escape.
    EXPECT_NE(text.find(kInvalidUtf8), std::string::npos);
    EXPECT_NE(text.find("\"back\\\\slash\""), std::string::npos);
    EXPECT_NE(text.find("\"new\\nline\""), std::string::npos);
    EXPECT_NE(text.find("\"tab\\tquote\\\"\\u0001\""), std::string::npos);

    ExportReadResult read = readText(text);
    ASSERT_TRUE(read.tree) << read.message();
    std::vector<std::string> names;
    for (const ExportFolder& folder : read.tree->folders) {
        for (const ExportEntry& entry : folder.entries)
            names.emplace_back(read.tree->name(entry));
    }
    for (const std::string& name :
         {kInvalidUtf8, std::string("back\\slash"), std::string("new\nline"), kLongName,
          std::string("tab\tquote\"\x01")}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(read.tree->rootName, "/c");
}

TEST_F(ExportRoundTrip, OwnMetadataReadsBack) {
    ExportMetadata metadata{
        "vorlent", "1.0", 1700000000,
        ExportDrive{'d', "D:\\home\\me", "/mnt/d", "EXT4", 1 << 30, 1 << 20, 4096}};
    ExportReadResult read = readText(exportOf(fs, metadata));
    ASSERT_TRUE(read.tree) << read.message();
    const ExportMetadata& back = read.tree->metadata;
    EXPECT_EQ(back.programName, "vorlent");
    EXPECT_EQ(back.timestamp, 1700000000);
    ASSERT_TRUE(back.drive);
    EXPECT_EQ(back.drive->letter, 'd');
    EXPECT_EQ(back.drive->rootText, "D:\\home\\me");
    EXPECT_EQ(back.drive->mountPoint, "/mnt/d");
    EXPECT_EQ(back.drive->fileSystemName, "EXT4");
    EXPECT_EQ(back.drive->driveSize, 1 << 30);
    EXPECT_EQ(back.drive->driveFree, 1 << 20);
    EXPECT_EQ(back.drive->clusterSize, 4096);

    ExportFileSystem fromFile("/c", std::move(read.tree));
    const std::optional<FreeSpaceFigures> figures = fromFile.freeSpace("/c");
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->bytesPerSector * figures->sectorsPerCluster, 4096);
    EXPECT_EQ(figures->totalClusters * 4096, 1 << 30);
}

TEST_F(ExportRoundTrip, TheFilesTreeIsSearchedButNeverChanged) {
    ExportReadResult read = readText(exportOf(fs));
    ASSERT_TRUE(read.tree);
    ExportFileSystem fromFile("/c", std::move(read.tree));
    EXPECT_EQ(fromFile.fileAttributes("/c/photos/holiday.jpg"), kArchive | kReadOnly);
    EXPECT_EQ(fromFile.fileAttributes("/c/photos/none"), -1);
    EXPECT_TRUE(fromFile.canEnterDirectory("/c/photos"));
    EXPECT_FALSE(fromFile.canEnterDirectory("/c/readme.txt"));
    EXPECT_EQ(fromFile.openListing("/c/locked", kEveryEntry), nullptr);
    EXPECT_NE(fromFile.openListing("/c/photos", kEveryEntry), nullptr);
    EXPECT_EQ(fromFile.openListing("/cc", kEveryEntry), nullptr);

    // The duplicate files dialog's search lists the file's folders; nothing is deleted.
    ExportDupDialogFileSystem search(fromFile);
    std::unique_ptr<SearchFolder> root = search.openSearchRoot("/c");
    ASSERT_TRUE(root);
    std::vector<std::string> names;
    for (SearchEntry entry; root->next(entry);)
        names.push_back(std::string(entry.name) + (entry.isFolder ? "/" : ""));
    EXPECT_EQ(names.front(), "photos/");
    SubfolderOpening photos = root->openSubfolder("photos");
    ASSERT_TRUE(photos.folder);
    SearchEntry first;
    ASSERT_TRUE(photos.folder->next(first));
    EXPECT_EQ(first.name, "holiday.jpg");
    const std::optional<SearchFileDetails> details = photos.folder->details("holiday.jpg");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->size, 90000);
    EXPECT_FALSE(root->openSubfolder("locked").folder);

    ListedFile listed{"/c", "photos/holiday.jpg", details->device, details->inode};
    EXPECT_EQ(search.fileAttributes(listed), kArchive | kReadOnly);
    EXPECT_FALSE(search.clearFileAttributes(listed));
    EXPECT_EQ(search.deleteFile(listed), EROFS);
    EXPECT_FALSE(search.deletesIn("/c"));
}

}  // namespace
}  // namespace vorlent

// The duplicate files dialog's retrieval and deletion on a real temporary volume, through the
// machine's file system: a row deletes exactly its own file, whatever its lower-case texts
// say and whatever happened to the way to it since it was listed; links lose their name only;
// paths past the system's limit and trees deeper than the descriptors that a search may hold
// are searched and deleted in full.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "session/duplicates/dup_deletion.h"
#include "session/duplicates/dup_search.h"
#include "session/duplicates/duplicate_files.h"
#include "tests/engine/dup_temp_volume.h"
#include "tests/engine/scratch_mounts.h"
#include "tests/session/recording_dup_file_view.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testsupport::Names;

const std::string kProblem = "message There was a problem deleting the selected file.";

class DupRealVolumeTest : public ::testing::Test {
protected:
    DupRealVolumeTest() {
        setenv("TZ", "UTC", 1);
        tzset();
        drives.add(Drive{'t', volume.path(), "tmpfs", "", DriveKind::Memory});
        view.files = &files;
    }
    void SetUp() override { ASSERT_TRUE(volume.ready()) << "no temporary folder"; }

    void show(const std::string& name, std::int32_t count) {
        files.ShowDuplicates("t:", name, count);
        view.finishRetrieval();
    }
    // Deletes the rows, answering Yes to every question.
    void deleteRows(std::initializer_list<int> rows) {
        view.clickRows(rows);
        view.answers.assign(8, DupAnswer::Yes);
        view.lines.clear();
        files.DeleteClick();
    }
    // The row that lists the file at that path below the root.
    int rowOf(const std::string& relativePath) const {
        for (int row = 0; row < view.rowCount(); ++row) {
            if (view.rows[static_cast<std::size_t>(row)].file.relativePath == relativePath)
                return row;
        }
        ADD_FAILURE() << "no row lists " << relativePath;
        return 0;
    }
    std::vector<std::string> realPaths() const {
        std::vector<std::string> paths;
        for (const DupRow& row : view.rows)
            paths.push_back(row.file.relativePath);
        return paths;
    }

    testsupport::TempVolume volume;
    LinuxDupDialogFileSystem fileSystem;
    DriveTable drives;
    ValueFormat format;
    RecordingDupFileView view;
    DuplicateFiles files{{fileSystem, drives, format, DateTimeSeparators{}, 4}, view};
};

// The three rows read alike, and the lower-case text of each names another file here: only
// the real path tells them apart.
TEST_F(DupRealVolumeTest, OneOfThreeNamesDifferingInCaseIsDeletedAlone) {
    for (const char* name : {"README.TXT", "readme.txt", "ReadMe.txt"})
        volume.file({"Docs", name});

    show("readme.txt", 3);
    ASSERT_THAT(view.captions(), ElementsAre("readme.txt @ t:\\docs", "readme.txt @ t:\\docs",
                                             "readme.txt @ t:\\docs"));
    view.clickRows({rowOf("Docs/ReadMe.txt")});
    view.answers = {DupAnswer::Yes};
    files.DeleteClick();

    EXPECT_FALSE(volume.exists({"Docs", "ReadMe.txt"}));
    EXPECT_TRUE(volume.exists({"Docs", "README.TXT"}));
    EXPECT_TRUE(volume.exists({"Docs", "readme.txt"}));
    EXPECT_EQ(view.rows.size(), 2u);
    EXPECT_TRUE(files.DriveChanged());
}

TEST_F(DupRealVolumeTest, NamesAreDeletedByTheirBytes) {
    const std::string invalid = "\xff\xfe Notes.TXT";
    const std::string backslash = "a\\b";
    volume.file({"x", invalid});
    volume.file({backslash, "\xff\xfe notes.txt"});
    volume.file({"a", "b", "\xff\xfe notes.txt"});  // what t:\a\b would name

    show("\xff\xfe notes.txt", 3);
    ASSERT_THAT(realPaths(), UnorderedElementsAre("x/" + invalid, backslash + "/\xff\xfe notes.txt",
                                                  "a/b/\xff\xfe notes.txt"));
    deleteRows({rowOf("x/" + invalid), rowOf(backslash + "/\xff\xfe notes.txt")});

    EXPECT_FALSE(volume.exists({"x", invalid}));
    EXPECT_FALSE(volume.exists({backslash, "\xff\xfe notes.txt"}));
    EXPECT_TRUE(volume.exists({"a", "b", "\xff\xfe notes.txt"}));
}

// docs is swapped for a link to another folder that holds a file of the same name: the way
// now leads there through a link, so nothing is removed anywhere.
TEST_F(DupRealVolumeTest, AFolderReplacedByALinkDeletesNothingAnywhere) {
    volume.file({"docs", "f.txt"});
    volume.file({"keep", "f.txt"});
    show("f.txt", 2);
    volume.rename({"docs"}, {"docs.moved"});
    volume.symlink("keep", {"docs"});

    deleteRows({rowOf("docs/f.txt")});

    EXPECT_TRUE(volume.exists({"docs.moved", "f.txt"}));
    EXPECT_TRUE(volume.exists({"keep", "f.txt"}));
    EXPECT_TRUE(volume.exists({"docs"}));
    EXPECT_EQ(view.lines.back(), kProblem);
    EXPECT_EQ(view.rows.size(), 2u);
    EXPECT_FALSE(files.DriveChanged());
}

TEST_F(DupRealVolumeTest, AFileReplacedByAnotherOfItsNameIsNotDeleted) {
    volume.file({"docs", "f.txt"});
    volume.file({"f.txt"});
    show("f.txt", 2);
    volume.rename({"docs", "f.txt"}, {"f.old"});
    const ino_t replacement = volume.file({"docs", "f.txt"}, 7);

    deleteRows({rowOf("docs/f.txt")});

    EXPECT_EQ(view.lines.back(), kProblem);
    EXPECT_TRUE(volume.exists({"docs", "f.txt"}));
    EXPECT_TRUE(volume.exists({"f.old"}));
    struct stat status {};
    ASSERT_EQ(stat((volume.path() + "/docs/f.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, replacement);
}

TEST_F(DupRealVolumeTest, AHardLinkAndASymbolicLinkLoseOnlyTheirNames) {
    volume.file({"a", "data.bin"}, 100);
    volume.hardLink({"a", "data.bin"}, {"b", "data.bin"});
    volume.symlink("../a/data.bin", {"c", "data.bin"});
    show("data.bin", 3);
    ASSERT_THAT(realPaths(), UnorderedElementsAre("a/data.bin", "b/data.bin", "c/data.bin"));

    deleteRows({rowOf("b/data.bin"), rowOf("c/data.bin")});

    EXPECT_TRUE(volume.exists({"a", "data.bin"}));
    EXPECT_FALSE(volume.exists({"b", "data.bin"}));
    EXPECT_FALSE(volume.exists({"c", "data.bin"}));
    struct stat status {};
    ASSERT_EQ(stat((volume.path() + "/a/data.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 100);
    EXPECT_EQ(view.rows.size(), 1u);
}

// Clearing the write protection of one name would make every other name of the file writable.
TEST_F(DupRealVolumeTest, AReadOnlyFileLosesOneNameAndKeepsItsModeUnderTheOther) {
    volume.file({"a", "data.bin"}, 100, 0444);
    volume.hardLink({"a", "data.bin"}, {"b", "data.bin"});
    show("data.bin", 2);

    deleteRows({rowOf("a/data.bin")});

    EXPECT_FALSE(volume.exists({"a", "data.bin"}));
    struct stat status {};
    ASSERT_EQ(stat(volume.pathOf({"b", "data.bin"}).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_THAT(view.lines, ::testing::Not(::testing::Contains(kProblem)));
    EXPECT_EQ(view.rows.size(), 1u);
}

// ext4 gives the freed inode number to the next new file at once: the row's file is gone, and
// the new file of its name, in its inode, is not the file listed.
TEST_F(DupRealVolumeTest, AFileMadeSinceTheSearchInTheListedInodeSurvives) {
    testmounts::ScratchMounts scratch;
    if (!scratch.made() || !scratch.mountExt4("ext4"))
        GTEST_SKIP() << "an ext4 volume on a loop device needs root and mkfs.ext4";
    const std::string root = scratch.path("ext4");
    drives.add(Drive{'u', root, "ext4", "", DriveKind::Fixed});
    scratch.file("ext4/a/x", 10);
    scratch.file("ext4/b/x", 10);
    files.ShowDuplicates("u:", "x", 2);
    view.finishRetrieval();
    ASSERT_EQ(view.rows.size(), 2u);
    const std::uint64_t listedInode = view.rows[static_cast<std::size_t>(rowOf("a/x"))].file.inode;
    ASSERT_EQ(unlink((root + "/a/x").c_str()), 0);
    scratch.file("ext4/a/x", 20);
    struct stat status {};
    ASSERT_EQ(stat((root + "/a/x").c_str(), &status), 0);
    ASSERT_EQ(status.st_ino, listedInode) << "the volume gave the new file another inode";

    deleteRows({rowOf("a/x")});

    EXPECT_EQ(view.lines.back(), kProblem);
    ASSERT_EQ(stat((root + "/a/x").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 20);
    EXPECT_EQ(view.rows.size(), 2u);
}

TEST_F(DupRealVolumeTest, APathPastTheSystemsLimitIsFoundAndDeleted) {
    Names deep = testsupport::pastThePathLimit();
    deep.push_back("f.txt");
    volume.file(deep);
    volume.file({"f.txt"});

    show("f.txt", 2);
    ASSERT_EQ(view.rows.size(), 2u);
    const int row = rowOf("f.txt") == 0 ? 1 : 0;
    ASSERT_GT(view.rows[static_cast<std::size_t>(row)].file.nativePath().size(), 4096u);
    EXPECT_GT(view.rows[static_cast<std::size_t>(row)].location.size(), 4096u);

    deleteRows({row});
    EXPECT_FALSE(volume.exists(deep));
    EXPECT_TRUE(volume.exists({"f.txt"}));
}

// A folder that cannot be listed: one without permissions, or, for root, which reads every
// folder, one with another volume mounted on it.
TEST_F(DupRealVolumeTest, AFolderThatCannotBeReadIsSkippedWithoutAMessage) {
    volume.file({"open", "f.txt"});
    if (geteuid() == 0) {
        ASSERT_TRUE(volume.mountInside({"locked"}));
        volume.file({"locked", "f.txt"});
    } else {
        volume.file({"locked", "f.txt"});
        ASSERT_EQ(chmod((volume.path() + "/locked").c_str(), 0), 0);
    }
    show("f.txt", 2);
    EXPECT_THAT(realPaths(), ElementsAre("open/f.txt"));
    EXPECT_EQ(view.status, "Ready");
    for (const std::string& line : view.lines)
        EXPECT_FALSE(line.starts_with("message")) << line;
    chmod((volume.path() + "/locked").c_str(), 0755);
}

// A chain deeper than the descriptors the process may hold: the search gives some up and
// opens them again, on one thread and after the threads of a search ran out, with a stop count
// and without.
TEST_F(DupRealVolumeTest, AChainDeeperThanTheDescriptorsIsSearchedInFull) {
    Names chain;
    for (int level = 0; level < 300; ++level) {
        // A second subfolder after the way down keeps every folder on it open.
        Names beside = chain;
        beside.push_back("z");
        close(volume.folder(beside));
        chain.push_back("d" + std::to_string(level % 10));
        if (level % 50 == 0) {
            Names file = chain;
            file.push_back("f.txt");
            volume.file(file);
        }
    }
    chain.push_back("f.txt");
    volume.file(chain);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit few = saved;
    few.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    DupSearchRequest request{"t:", volume.path(), DupNameMatch::exactName("f.txt"), 7};
    DupSearchResult one =
        SearchDuplicates({fileSystem, format, DateTimeSeparators{}}, request, [] { return false; });
    DupSearchResult severalCounted = SearchDuplicates(
        {fileSystem, format, DateTimeSeparators{}}, request, [] { return false; }, 4);
    request.stopCount.reset();
    DupSearchResult several = SearchDuplicates(
        {fileSystem, format, DateTimeSeparators{}}, request, [] { return false; }, 4);
    setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_EQ(one.rows.size(), 7u);
    EXPECT_EQ(one.rows.back().file.relativePath.size(), 300 * 3 + 5u);
    ASSERT_EQ(several.rows.size(), 7u);
    ASSERT_EQ(severalCounted.rows.size(), 7u);
    for (std::size_t row = 0; row < 7; ++row) {
        EXPECT_EQ(several.rows[row].file.relativePath, one.rows[row].file.relativePath);
        EXPECT_EQ(severalCounted.rows[row].file.relativePath, one.rows[row].file.relativePath);
    }
}

TEST_F(DupRealVolumeTest, TheSearchOnSeveralThreadsFindsTheRowsOfOne) {
    for (int top = 0; top < 8; ++top) {
        for (int inner = 0; inner < 8; ++inner) {
            const std::string a = "t" + std::to_string(top);
            const std::string b = "i" + std::to_string(inner);
            volume.file({a, b, "Readme.txt"});
            if ((top + inner) % 3 == 0)
                volume.file({a, "README." + b});
        }
    }
    DupSearchRequest request{"t:", volume.path(), DupNameMatch::anyExtension("readme.*"), {}};
    const DupSearchResult one =
        SearchDuplicates({fileSystem, format, DateTimeSeparators{}}, request, [] { return false; });
    const DupSearchResult several = SearchDuplicates(
        {fileSystem, format, DateTimeSeparators{}}, request, [] { return false; }, 6);
    ASSERT_EQ(one.rows.size(), 64u + 21u);
    ASSERT_EQ(several.rows.size(), one.rows.size());
    for (std::size_t row = 0; row < one.rows.size(); ++row)
        EXPECT_EQ(several.rows[row].file.relativePath, one.rows[row].file.relativePath);
    EXPECT_EQ(several.foldersOpened, one.foldersOpened);
}

}  // namespace
}  // namespace vorlent

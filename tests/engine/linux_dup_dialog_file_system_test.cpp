// The duplicate files dialog's file system on a real temporary volume: the search's folders
// (kinds from the listing, details only when asked, no link followed, no other volume
// entered, descriptors running out told apart from folders that cannot be read), and the
// listed files reached again at the moment of the call, which read, change and remove only
// the very file listed.

#include "engine/fs/linux_dup_dialog_file_system.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/fs/file_system.h"
#include "tests/engine/dup_temp_volume.h"
#include "tests/engine/listed_by_search.h"

namespace vorlent {
namespace {

using ::testing::Contains;
using ::testing::Pair;
using testsupport::Names;

class LinuxDupDialogFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(volume.ready()) << "no temporary folder"; }

    // Every entry of the folder: name and whether it is a folder.
    std::map<std::string, bool> entriesOf(SearchFolder& folder) {
        std::map<std::string, bool> entries;
        SearchEntry entry;
        while (folder.next(entry))
            entries[std::string(entry.name)] = entry.isFolder;
        return entries;
    }

    ListedFile listed(const Names& names) { return listedOn(volume, names); }

    // The file of those names as a search lists it: by its folders, opened from the root.
    ListedFile listedOn(const testsupport::TempVolume& on, const Names& names) {
        return testsupport::listedBySearch(files, on.path(), names);
    }

    testsupport::TempVolume volume;
    LinuxDupDialogFileSystem files;
};

TEST_F(LinuxDupDialogFileSystemTest, FoldersAreToldByTheListingAndLinksAreFiles) {
    volume.file({"plain.txt"}, 1234);
    volume.folder({"docs"});
    volume.symlink("docs", {"to-docs"});
    volume.symlink("/nowhere", {"dangling"});
    ASSERT_EQ(mkfifo((volume.path() + "/pipe").c_str(), 0644), 0);

    auto root = files.openSearchRoot(volume.path());
    ASSERT_NE(root, nullptr);
    const auto entries = entriesOf(*root);
    EXPECT_THAT(entries, Contains(Pair(".", true)));
    EXPECT_THAT(entries, Contains(Pair("..", true)));
    EXPECT_THAT(entries, Contains(Pair("docs", true)));
    EXPECT_THAT(entries, Contains(Pair("to-docs", false)));
    EXPECT_THAT(entries, Contains(Pair("dangling", false)));
    EXPECT_THAT(entries, Contains(Pair("pipe", false)));
    EXPECT_THAT(entries, Contains(Pair("plain.txt", false)));

    const auto plain = root->details("plain.txt");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size, 1234);
    EXPECT_EQ(plain->inode, listed({"plain.txt"}).inode);
    EXPECT_EQ(plain->device, listed({"plain.txt"}).device);
    EXPECT_EQ(root->details("to-docs")->size, 4);  // the link's own size
    EXPECT_EQ(root->details("pipe")->size, 0);
    EXPECT_FALSE(root->details("docs"));  // a folder has no file details
    EXPECT_FALSE(root->details("gone.txt"));
    EXPECT_FALSE(root->details("../plain.txt"));
}

TEST_F(LinuxDupDialogFileSystemTest, SubfoldersAreOpenedNeverThroughALinkNorOnAnotherVolume) {
    volume.file({"docs", "a.txt"});
    volume.symlink("docs", {"to-docs"});
    auto root = files.openSearchRoot(volume.path());
    ASSERT_NE(root, nullptr);

    SubfolderOpening docs = root->openSubfolder("docs");
    ASSERT_NE(docs.folder, nullptr);
    EXPECT_FALSE(docs.outOfDescriptors);
    EXPECT_NE(docs.folder->identity(), root->identity());
    for (const char* refused : {"to-docs", "missing", "..", ".", "docs/..", ""}) {
        SubfolderOpening opening = root->openSubfolder(refused);
        EXPECT_EQ(opening.folder, nullptr) << refused;
        EXPECT_FALSE(opening.outOfDescriptors) << refused;
    }
    if (volume.mountInside({"mounted"})) {
        EXPECT_EQ(files.openSearchRoot(volume.path())->openSubfolder("mounted").folder, nullptr);
    }
}

TEST_F(LinuxDupDialogFileSystemTest, RunningOutOfDescriptorsIsToldApart) {
    volume.folder({"docs"});
    auto root = files.openSearchRoot(volume.path());
    ASSERT_NE(root, nullptr);
    std::vector<int> held;
    int fd;
    while ((fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && held.size() < 100000)
        held.push_back(fd);
    const SubfolderOpening opening = root->openSubfolder("docs");
    for (int each : held)
        close(each);
    EXPECT_EQ(opening.folder, nullptr);
    EXPECT_TRUE(opening.outOfDescriptors);
}

TEST_F(LinuxDupDialogFileSystemTest, AListedFilesAttributesAndTheirClearing) {
    volume.file({"docs", "ro.txt"}, 1, 0444);
    volume.file({"docs", ".hidden"}, 1, 0644);
    volume.symlink("ro.txt", {"docs", "link"});
    ASSERT_EQ(mkfifo((volume.path() + "/docs/pipe").c_str(), 0644), 0);

    EXPECT_EQ(files.fileAttributes(listed({"docs", "ro.txt"})), kReadOnly | kArchive);
    EXPECT_EQ(files.fileAttributes(listed({"docs", ".hidden"})), kHidden | kArchive);
    EXPECT_EQ(files.fileAttributes(listed({"docs", "pipe"})), kSystem);
    EXPECT_EQ(files.fileAttributes(listed({"docs", "link"})) & kDirectory, 0);

    ListedFile link = listed({"docs", "link"});
    EXPECT_TRUE(files.clearFileAttributes(link));
    EXPECT_EQ(files.fileAttributes(listed({"docs", "ro.txt"})), kReadOnly | kArchive);
    ListedFile readOnly = listed({"docs", "ro.txt"});
    EXPECT_TRUE(files.clearFileAttributes(readOnly));
    EXPECT_EQ(files.fileAttributes(listed({"docs", "ro.txt"})), kArchive);
}

// What the way to a listed file may have become since it was listed, and what is then left
// of everything there: nothing is removed unless it is the file listed.
TEST_F(LinuxDupDialogFileSystemTest, OnlyTheFileListedIsRemoved) {
    struct Case {
        const char* what;
        std::function<void(testsupport::TempVolume&)> change;
        std::vector<int> errors;  // any of them
        std::vector<Names> left;
        std::vector<Names> gone;
        bool mounts = false;  // the change needs root
    };
    const Case cases[] = {
        {"nothing changed", nullptr, {0}, {{"other", "f.txt"}}, {{"docs", "f.txt"}}},
        {"a folder on the way is now a link to another folder",
         [](testsupport::TempVolume& at) {
             at.rename({"docs"}, {"moved"});
             at.symlink("other", {"docs"});
         },
         {ELOOP, ENOTDIR},
         {{"moved", "f.txt"}, {"other", "f.txt"}, {"docs"}},
         {}},
        {"a folder on the way is gone",
         [](testsupport::TempVolume& at) { at.rename({"docs"}, {"moved"}); },
         {ENOENT},
         {{"moved", "f.txt"}, {"other", "f.txt"}},
         {}},
        {"the file is replaced by another of its name",
         [](testsupport::TempVolume& at) {
             at.rename({"docs", "f.txt"}, {"docs", "old.txt"});
             at.file({"docs", "f.txt"});
         },
         {ESTALE},
         {{"docs", "f.txt"}, {"docs", "old.txt"}},
         {}},
        {"the file is replaced by a link to itself",
         [](testsupport::TempVolume& at) {
             at.rename({"docs", "f.txt"}, {"docs", "old.txt"});
             at.symlink("old.txt", {"docs", "f.txt"});
         },
         {ESTALE},
         {{"docs", "f.txt"}, {"docs", "old.txt"}},
         {}},
        {"the file is now a folder",
         [](testsupport::TempVolume& at) {
             at.rename({"docs", "f.txt"}, {"docs", "old.txt"});
             close(at.folder({"docs", "f.txt"}));
         },
         {EISDIR},
         {{"docs", "f.txt"}, {"docs", "old.txt"}},
         {}},
        {"a bind mount of the volume's own file system shows the file's folder on the way",
         [](testsupport::TempVolume& at) {
             at.rename({"docs"}, {"elsewhere"});
             EXPECT_TRUE(at.bindInside({"elsewhere"}, {"docs"}));
         },
         {EXDEV},
         {{"elsewhere", "f.txt"}, {"docs", "f.txt"}},
         {},
         true},
        {"a bind mount shows the file itself again at its name",
         [](testsupport::TempVolume& at) {
             EXPECT_TRUE(at.bindInside({"docs", "f.txt"}, {"docs", "f.txt"}));
         },
         {EXDEV},
         {{"docs", "f.txt"}},
         {},
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        testsupport::TempVolume fresh;
        ASSERT_TRUE(fresh.ready());
        if (each.mounts && !fresh.ownVolume())
            continue;  // mounting needs root
        fresh.file({"docs", "f.txt"});
        fresh.file({"other", "f.txt"});
        ListedFile file = listedOn(fresh, {"docs", "f.txt"});
        if (each.change)
            each.change(fresh);

        EXPECT_THAT(each.errors, Contains(files.deleteFile(file)));
        if (each.errors.front() != 0) {
            EXPECT_EQ(files.fileAttributes(file), -1);
            EXPECT_FALSE(files.clearFileAttributes(file));
        }
        for (const Names& names : each.left)
            EXPECT_TRUE(fresh.exists(names)) << names.back();
        for (const Names& names : each.gone)
            EXPECT_FALSE(fresh.exists(names)) << names.back();
    }
}

TEST_F(LinuxDupDialogFileSystemTest, AWayThatLeavesTheVolumeRemovesNothing) {
    volume.file({"plain"});
    if (!volume.mountInside({"mounted"}))
        GTEST_SKIP() << "mounting a volume inside needs root";
    volume.file({"mounted", "f.txt"});
    // Listed as if it lay on the outer volume, which the way then leaves.
    ListedFile file = listed({"plain"});
    file.relativePath = "mounted/f.txt";
    struct stat status {};
    ASSERT_EQ(stat((volume.path() + "/mounted/f.txt").c_str(), &status), 0);
    file.inode = status.st_ino;
    EXPECT_EQ(files.deleteFile(file), EXDEV);
    EXPECT_TRUE(volume.exists({"mounted", "f.txt"}));
}

TEST_F(LinuxDupDialogFileSystemTest, LinksLoseOnlyTheirName) {
    volume.file({"a", "data.bin"}, 10);
    volume.hardLink({"a", "data.bin"}, {"b", "data.bin"});
    volume.symlink("../a/data.bin", {"c", "data.bin"});

    EXPECT_EQ(files.deleteFile(listed({"c", "data.bin"})), 0);
    EXPECT_FALSE(volume.exists({"c", "data.bin"}));
    EXPECT_TRUE(volume.exists({"a", "data.bin"}));
    EXPECT_EQ(files.deleteFile(listed({"b", "data.bin"})), 0);
    EXPECT_FALSE(volume.exists({"b", "data.bin"}));
    EXPECT_TRUE(volume.exists({"a", "data.bin"}));
}

TEST_F(LinuxDupDialogFileSystemTest, NamesAreBytesAndPathsMayPassTheSystemsLimit) {
    Names deep = testsupport::pastThePathLimit();
    deep.push_back("Read\\Me \xff\xfe.txt");
    volume.file(deep);
    const ListedFile file = listed(deep);
    ASSERT_GT(file.nativePath().size(), 4096u);

    EXPECT_EQ(files.fileAttributes(file), kArchive);
    EXPECT_EQ(files.deleteFile(file), 0);
    EXPECT_FALSE(volume.exists(deep));
}

TEST_F(LinuxDupDialogFileSystemTest, NamesThatNameNoEntryRemoveNothing) {
    volume.file({"docs", "f.txt"});
    const ListedFile real = listed({"docs", "f.txt"});
    for (const char* path : {"docs/../docs/f.txt", "docs/./f.txt", "", "docs"}) {
        ListedFile file = real;
        file.relativePath = path;
        EXPECT_NE(files.deleteFile(file), 0) << path;
    }
    EXPECT_TRUE(volume.exists({"docs", "f.txt"}));
    EXPECT_TRUE(volume.exists({"docs"}));
}

}  // namespace
}  // namespace vorlent

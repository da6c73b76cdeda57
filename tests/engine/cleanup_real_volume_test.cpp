// Moving listed items to the Trash and deleting them, on real memory volumes: the trash
// chosen (the home trash on its own file system, the volume's .Trash/UID only when it is a
// real sticky folder, else .Trash-UID), the info file's text, a read-only volume and a user
// without permission offered deletion instead, folders holding a mount, a link to a folder
// outside, a hard link and an unreadable folder, and anything changed since the scan (a folder
// on the way swapped for a link, a file of another size) left as it is, also while another
// thread swaps the way back and forth. trash-cli, a real client of the freedesktop.org Trash,
// reads what was trashed and puts it back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/linux_cleanup_file_system.h"
#include "engine/fs/trash/trash_info.h"
#include "tests/engine/scratch_mounts.h"
#include "tests/support/child_process.h"
#include "tests/support/listed_identity.h"

namespace vorlent {
namespace {

namespace fs = std::filesystem;
using testmounts::ScratchMounts;
using testsupport::inChild;

constexpr uid_t kNobody = 65534;

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

class CleanUpVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting memory volumes needs the superuser";
        ASSERT_TRUE(scratch.made());
        // The user nobody of some checks must reach the volumes.
        chmod(scratch.path("").c_str(), 0755);
        ASSERT_TRUE(scratch.mountMemoryVolume("vol"));
        ASSERT_TRUE(scratch.mountMemoryVolume("home"));
        chmod(scratch.path("vol").c_str(), 0755);
        places.homeTrash = scratch.path("home/.local/share/Trash");
        places.user = geteuid();
    }
    void TearDown() override {
        for (auto point = extraMounts.rbegin(); point != extraMounts.rend(); ++point)
            umount2(point->c_str(), MNT_DETACH);
    }

    std::string vol(const std::string& relative = {}) const {
        return relative.empty() ? scratch.path("vol") : scratch.path("vol/" + relative);
    }
    // The item as a scan would list it now.
    ListedItem item(const std::string& relative, ItemKind kind) const {
        ListedItem listed;
        listed.way = testsupport::listedNow(vol(), relative, kind == ItemKind::kFolder);
        listed.kind = kind;
        return listed;
    }
    void file(const std::string& relative, std::uintmax_t size = 10) const {
        ASSERT_TRUE(scratch.file("vol/" + relative, size));
    }
    void mountAt(const std::string& path, const char* source, const char* type, unsigned long flags,
                 const char* options) {
        fs::create_directories(path);
        ASSERT_EQ(mount(source, path.c_str(), type, flags, options), 0) << std::strerror(errno);
        extraMounts.push_back(path);
    }

    ScratchMounts scratch;
    TrashPlaces places;
    std::vector<std::string> extraMounts;
};

// Items on a volume other than the home folder's go to its .Trash-UID, made with mode 0700;
// the info file records the path relative to the volume's top, percent-encoded, and the
// moment in local time. A second item of the same name gets a name of its own.
TEST_F(CleanUpVolumeTest, ItemsGoToTheVolumesOwnTrashWithTheirInfoFiles) {
    struct Case {
        std::string relative;
        ItemKind kind;
        std::string nameInTrash;
        std::string recordedPath;
    };
    const std::string odd = "a b%c\xff";
    const std::vector<Case> cases = {
        {"docs/report.txt", ItemKind::kFile, "report.txt", "docs/report.txt"},
        {"photos", ItemKind::kFolder, "photos", "photos"},
        {"other/report.txt", ItemKind::kFile, "report.txt.2", "other/report.txt"},
        {odd, ItemKind::kFile, odd, "a%20b%25c%FF"},
    };
    file("docs/report.txt");
    file("photos/2020/one.jpg", 5000);
    file("photos/two.jpg");
    file("other/report.txt");
    file(odd);
    LinuxCleanUpFileSystem space(places);
    const std::string trash = vol(".Trash-" + std::to_string(places.user));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.relative);
        const std::time_t before = std::time(nullptr);
        const TrashOutcome outcome = space.moveToTrash(item(test.relative, test.kind));
        ASSERT_EQ(outcome.error, 0) << std::strerror(outcome.error);
        EXPECT_EQ(outcome.trashFolder, trash);
        EXPECT_EQ(outcome.trashedName, test.nameInTrash);
        EXPECT_FALSE(exists(vol(test.relative)));
        EXPECT_TRUE(exists(trash + "/files/" + test.nameInTrash));
        const std::string info = readText(trash + "/info/" + test.nameInTrash + ".trashinfo");
        const std::regex layout(
            "\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
            "\\d\\d)\n");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(info, parts, layout)) << info;
        EXPECT_EQ(parts[1].str(), test.recordedPath);
        EXPECT_TRUE(parts[2].str() == trashDeletionDate(before) ||
                    parts[2].str() == trashDeletionDate(std::time(nullptr)));
    }
    struct stat status;
    ASSERT_EQ(stat(trash.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_TRUE(exists(trash + "/files/photos/2020/one.jpg"));
}

// The home trash takes items of its own file system, and records their absolute paths.
TEST_F(CleanUpVolumeTest, ItemsOnTheHomeFoldersFileSystemGoToTheHomeTrash) {
    places.homeTrash = vol("home/user/.local/share/Trash");
    file("music/song.ogg");
    const TrashOutcome outcome =
        LinuxCleanUpFileSystem(places).moveToTrash(item("music/song.ogg", ItemKind::kFile));
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.trashFolder, places.homeTrash);
    EXPECT_TRUE(exists(places.homeTrash + "/files/song.ogg"));
    const std::string info = readText(places.homeTrash + "/info/song.ogg.trashinfo");
    EXPECT_NE(info.find("\nPath=" + percentEncodePath(vol("music/song.ogg")) + "\n"),
              std::string::npos)
        << info;
    file("music/albums/one/track.ogg");
    const TrashOutcome folder =
        LinuxCleanUpFileSystem(places).moveToTrash(item("music/albums", ItemKind::kFolder));
    ASSERT_EQ(folder.error, 0);
    EXPECT_EQ(folder.trashFolder, places.homeTrash);
    EXPECT_TRUE(exists(places.homeTrash + "/files/albums/one/track.ogg"));
    EXPECT_NE(readText(places.homeTrash + "/info/albums.trashinfo")
                  .find("\nPath=" + percentEncodePath(vol("music/albums")) + "\n"),
              std::string::npos);
    EXPECT_FALSE(exists(vol(".Trash-" + std::to_string(places.user))));
}

// The administrator's .Trash is used only when it is a real folder with the sticky bit.
TEST_F(CleanUpVolumeTest, ASharedTrashIsUsedOnlyWhenItIsARealStickyFolder) {
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string expected;  // below the volume
    };
    const std::string uid = std::to_string(places.user);
    const std::vector<Case> cases = {
        {"sticky folder",
         [&] {
             fs::create_directory(vol(".Trash"));
             chmod(vol(".Trash").c_str(), 01777);
         },
         ".Trash/" + uid},
        {"folder without the sticky bit",
         [&] {
             fs::create_directory(vol(".Trash"));
             chmod(vol(".Trash").c_str(), 0777);
         },
         ".Trash-" + uid},
        {"link to a sticky folder",
         [&] {
             fs::create_directory(vol("elsewhere"));
             chmod(vol("elsewhere").c_str(), 01777);
             fs::create_directory_symlink("elsewhere", vol(".Trash"));
         },
         ".Trash-" + uid},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const char* made : {".Trash", "elsewhere", ".Trash-0", "item"})
            fs::remove_all(vol(made));
        test.make();
        file("item");
        const TrashOutcome outcome =
            LinuxCleanUpFileSystem(places).moveToTrash(item("item", ItemKind::kFile));
        ASSERT_EQ(outcome.error, 0) << std::strerror(outcome.error);
        EXPECT_EQ(outcome.trashFolder, vol(test.expected));
        EXPECT_TRUE(exists(vol(test.expected + "/files/item")));
        EXPECT_FALSE(exists(vol("elsewhere/" + uid)));
    }
}

// No trash on a read-only volume, nor where the user may not make one: the item stays and
// the outcome says to offer deletion.
TEST_F(CleanUpVolumeTest, NoTrashOnAReadOnlyVolumeOrWithoutPermission) {
    mountAt(scratch.path("ro"), "tmpfs", "tmpfs", 0, "size=1m");
    ASSERT_TRUE(scratch.file("ro/kept.txt", 3));
    ASSERT_EQ(mount(nullptr, scratch.path("ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    ListedItem readOnly;
    readOnly.way = testsupport::listedNow(scratch.path("ro"), "kept.txt", false);
    const TrashOutcome outcome = LinuxCleanUpFileSystem(places).moveToTrash(readOnly);
    EXPECT_NE(outcome.error, 0);
    EXPECT_TRUE(outcome.noTrash);
    EXPECT_TRUE(exists(scratch.path("ro/kept.txt")));

    // The volume's top belongs to root: the user nobody can make no .Trash-65534 there.
    file("shared/theirs.txt");
    chown(vol("shared").c_str(), kNobody, kNobody);
    chown(vol("shared/theirs.txt").c_str(), kNobody, kNobody);
    TrashPlaces nobody{scratch.path("home/nobody/Trash"), kNobody};
    const ListedItem theirs = item("shared/theirs.txt", ItemKind::kFile);
    const int status = inChild([&] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            return 77;
        const TrashOutcome refused = LinuxCleanUpFileSystem(nobody).moveToTrash(theirs);
        return refused.error != 0 && refused.noTrash ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(vol("shared/theirs.txt")));
    EXPECT_FALSE(exists(vol(".Trash-65534")));
}

// A folder deleted with all in it: a volume mounted inside is never entered and stays, with
// the folders above it; a link to a folder outside is removed as a link, the folder outside
// untouched; a hard link loses only this name.
TEST_F(CleanUpVolumeTest, DeletingAFolderLeavesMountsAndWhatLinksPointAt) {
    file("keep/precious.txt", 7);
    file("keep/linked.txt", 11);
    file("big/a/one.bin", 1000);
    file("big/a/b/two.bin", 2000);
    file("big/three.bin", 3000);
    scratch.hardLink("vol/keep/linked.txt", "vol/big/hard.txt");
    fs::create_directory_symlink("../keep", vol("big/outside"));
    mountAt(vol("big/inner/mounted"), "tmpfs", "tmpfs", 0, "size=1m");
    ASSERT_TRUE(scratch.file("vol/big/inner/mounted/theirs.txt", 5));
    // The volume shown again inside itself by a bind mount is not the volume's own either.
    mountAt(vol("big/again"), vol("keep").c_str(), nullptr, MS_BIND, nullptr);

    const FolderRemoval removal =
        LinuxCleanUpFileSystem(places).deleteFolder(item("big", ItemKind::kFolder));
    ASSERT_EQ(removal.error, 0) << std::strerror(removal.error);
    EXPECT_EQ(removal.filesRemoved, 5);  // one, two, three, hard, outside
    EXPECT_EQ(removal.bytesRemoved, 1000 + 2000 + 3000 + 11 + 7);
    EXPECT_EQ(removal.foldersRemoved, 2);  // a/b, a
    EXPECT_EQ(removal.foldersLeft, 4);     // mounted, inner, again, big
    EXPECT_EQ(removal.filesLeft, 0);
    EXPECT_FALSE(removal.removedAll());
    EXPECT_TRUE(exists(vol("big/inner/mounted/theirs.txt")));
    EXPECT_TRUE(exists(vol("big/again/precious.txt")));
    EXPECT_FALSE(exists(vol("big/a")));
    EXPECT_FALSE(exists(vol("big/outside")));
    EXPECT_TRUE(exists(vol("keep/precious.txt")));
    EXPECT_TRUE(exists(vol("keep/linked.txt")));

    // A folder that is itself a mount point is refused whole.
    const FolderRemoval mountPoint =
        LinuxCleanUpFileSystem(places).deleteFolder(item("big/inner/mounted", ItemKind::kFolder));
    EXPECT_EQ(mountPoint.error, EBUSY);
    EXPECT_EQ(
        LinuxCleanUpFileSystem(places).moveToTrash(item("big/again", ItemKind::kFolder)).error,
        EBUSY);
}

// As an ordinary user, a folder that cannot be read stays, and so does the one above it; the
// rest goes.
TEST_F(CleanUpVolumeTest, AnUnreadableFolderStaysWithTheFoldersAboveIt) {
    for (const char* path : {"mine/open/a.txt", "mine/locked/b.txt", "mine/c.txt"})
        file(path);
    for (const char* path : {"mine", "mine/open", "mine/open/a.txt", "mine/locked",
                             "mine/locked/b.txt", "mine/c.txt"}) {
        chown(vol(path).c_str(), kNobody, kNobody);
    }
    chmod(vol("mine/locked").c_str(), 0);
    chmod(vol().c_str(), 0777);
    const ListedItem mine = item("mine", ItemKind::kFolder);
    const int status = inChild([&] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            return 77;
        const FolderRemoval removal = LinuxCleanUpFileSystem(places).deleteFolder(mine);
        if (removal.error != 0)
            return 1;
        if (removal.filesRemoved != 2 || removal.foldersRemoved != 1)
            return 2;
        if (removal.foldersLeft != 2 || removal.firstLeftError != EACCES)
            return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(vol("mine/locked/b.txt")));
    EXPECT_FALSE(exists(vol("mine/open")));
    EXPECT_FALSE(exists(vol("mine/c.txt")));
}

// What changed since the scan is left as it is: a folder on the way swapped for a link to a
// copy elsewhere, a file of another size, a folder holding other numbers of entries.
TEST_F(CleanUpVolumeTest, WhatChangedSinceTheScanIsNeitherMovedNorDeleted) {
    file("way/deep/target.txt", 100);
    file("copy/deep/target.txt", 100);
    fs::rename(vol("way"), vol("way.real"));
    fs::create_directory_symlink("copy", vol("way"));
    LinuxCleanUpFileSystem space(places);
    ListedItem target = item("way/deep/target.txt", ItemKind::kFile);
    target.size = 100;
    const ListedItem deep = item("way/deep", ItemKind::kFolder);
    EXPECT_EQ(space.moveToTrash(target).error, ENOTDIR);
    EXPECT_EQ(space.deleteFile(target), ENOTDIR);
    EXPECT_EQ(space.moveToTrash(deep).error, ENOTDIR);
    EXPECT_EQ(space.deleteFolder(deep).error, ENOTDIR);
    // The item itself a link now: a folder listed, a link found.
    EXPECT_EQ(space.deleteFolder(item("way", ItemKind::kFolder)).error, ELOOP);
    EXPECT_TRUE(exists(vol("copy/deep/target.txt")));
    EXPECT_TRUE(exists(vol("way.real/deep/target.txt")));

    ListedItem resized = item("way.real/deep/target.txt", ItemKind::kFile);
    resized.size = 99;
    EXPECT_EQ(space.deleteFile(resized), kChangedSinceScan);
    EXPECT_EQ(space.moveToTrash(resized).error, kChangedSinceScan);
    ListedItem refilled = item("way.real/deep", ItemKind::kFolder);
    refilled.files = 2;
    refilled.folders = 0;
    EXPECT_EQ(space.deleteFolder(refilled).error, kChangedSinceScan);
    EXPECT_TRUE(exists(vol("way.real/deep/target.txt")));
    refilled.files = 1;
    EXPECT_EQ(space.deleteFolder(refilled).error, 0);
    EXPECT_FALSE(exists(vol("way.real/deep")));
    EXPECT_FALSE(exists(vol(".Trash-" + std::to_string(places.user) + "/files/target.txt")));
}

// An entry made anew in the place of the one listed, between the scan and the change: a folder
// replaced by a copy of the same names and sizes, a file by one of the same size. ext4 gives a
// freed inode number to the next new file at once, so there the number alone would not tell;
// the life of the inode does. Nothing is moved or deleted; listed again, the copy may go.
TEST_F(CleanUpVolumeTest, AnEntryMadeAnewInThePlaceOfTheListedOneIsLeftAlone) {
    if (!scratch.mountExt4("ext"))
        GTEST_SKIP() << "no loop device for an ext4 volume";
    const std::string trashFiles = "/.Trash-" + std::to_string(places.user) + "/files";
    for (const std::string volume : {"vol", "ext"}) {
        SCOPED_TRACE(volume);
        const std::string root = scratch.path(volume);
        ASSERT_TRUE(scratch.file(volume + "/top/tree/sub/a.txt", 10));
        ASSERT_TRUE(scratch.file(volume + "/top/tree/b.txt", 20));
        ASSERT_TRUE(scratch.file(volume + "/top/single.txt", 30));
        // As the scan lists them, its figures those of the copies too.
        const auto listed = [&] {
            ListedItem folder;
            folder.way = testsupport::listedNow(root, "top/tree", true);
            folder.kind = ItemKind::kFolder;
            folder.files = 1;
            folder.folders = 1;
            ListedItem single;
            single.way = testsupport::listedNow(root, "top/single.txt", false);
            single.size = 30;
            return std::pair{folder, single};
        };
        const auto [folder, single] = listed();
        ASSERT_NE(folder.way.inode, 0u);
        ASSERT_NE(single.way.inode, 0u);

        // Each original goes before its copy is made, the copy of the folder kept off the
        // volume meanwhile, so that the freed inode numbers are there for the copies.
        fs::remove(root + "/top/single.txt");
        ASSERT_TRUE(scratch.file(volume + "/top/single.txt", 30));
        const std::string aside = scratch.path("aside");
        fs::copy(root + "/top/tree", aside, fs::copy_options::recursive);
        fs::remove_all(root + "/top/tree");
        fs::copy(aside, root + "/top/tree", fs::copy_options::recursive);
        fs::remove_all(aside);
        const auto [folderNow, singleNow] = listed();
        if (volume == "ext") {
            // What this test is about: the same numbers, other lives.
            ASSERT_EQ(folderNow.way.inode, folder.way.inode);
            ASSERT_EQ(singleNow.way.inode, single.way.inode);
        }

        LinuxCleanUpFileSystem space(places);
        EXPECT_EQ(space.deleteFolder(folder).error, kChangedSinceScan);
        EXPECT_EQ(space.moveToTrash(folder).error, kChangedSinceScan);
        EXPECT_EQ(space.deleteFile(single), kChangedSinceScan);
        EXPECT_EQ(space.moveToTrash(single).error, kChangedSinceScan);
        EXPECT_TRUE(exists(root + "/top/tree/sub/a.txt"));
        EXPECT_TRUE(exists(root + "/top/tree/b.txt"));
        EXPECT_TRUE(exists(root + "/top/single.txt"));
        EXPECT_FALSE(exists(root + trashFiles + "/tree"));
        EXPECT_FALSE(exists(root + trashFiles + "/single.txt"));

        EXPECT_EQ(space.moveToTrash(folderNow).error, 0);
        EXPECT_EQ(space.deleteFile(singleNow), 0);
        EXPECT_TRUE(exists(root + trashFiles + "/tree/sub/a.txt"));
        EXPECT_FALSE(exists(root + "/top/single.txt"));
    }
}

// While another thread swaps a folder inside the tree for a link to a folder outside and back,
// again and again, deleting the tree never removes anything outside it.
TEST_F(CleanUpVolumeTest, ASwapRacingTheDeletionNeverReachesOutside) {
    for (int file = 0; file < 50; ++file)
        this->file("victim/f" + std::to_string(file));
    for (int round = 0; round < 20; ++round) {
        for (int file = 0; file < 30; ++file)
            this->file("tree/sub/f" + std::to_string(file));
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const std::string sub = vol("tree/sub");
            const std::string aside = vol("tree/aside");
            while (!stop) {
                if (rename(sub.c_str(), aside.c_str()) == 0) {
                    symlink("../victim", sub.c_str());
                    unlink(sub.c_str());
                    rename(aside.c_str(), sub.c_str());
                }
            }
        });
        LinuxCleanUpFileSystem(places).deleteFolder(item("tree", ItemKind::kFolder));
        stop = true;
        swapper.join();
        for (int file = 0; file < 50; ++file)
            ASSERT_TRUE(exists(vol("victim/f" + std::to_string(file)))) << round;
        fs::remove_all(vol("tree"));
    }
}

// trash-cli reads the trash: trash-list shows the item with its original path and
// trash-restore (asked for the index on its input) puts it back where it was.
TEST_F(CleanUpVolumeTest, TrashCliListsAndRestoresWhatWasTrashed) {
    if (system("command -v trash-list >/dev/null && command -v trash-restore >/dev/null") != 0)
        GTEST_SKIP() << "trash-cli is not installed (scripts/setup.sh installs it)";
    file("letters/to mum.txt", 42);
    file("letters/old/draft.txt", 3);
    LinuxCleanUpFileSystem space(places);
    ASSERT_EQ(space.moveToTrash(item("letters/to mum.txt", ItemKind::kFile)).error, 0);
    ASSERT_EQ(space.moveToTrash(item("letters/old", ItemKind::kFolder)).error, 0);
    const std::string environment = "HOME='" + scratch.path("home") + "' XDG_DATA_HOME='" +
                                    scratch.path("home/.local/share") + "' ";
    const std::string listing = scratch.path("listing.txt");
    ASSERT_EQ(system((environment + "trash-list > '" + listing + "' 2>&1").c_str()), 0);
    const std::string listed = readText(listing);
    EXPECT_NE(listed.find(" " + vol("letters/to mum.txt") + "\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find(" " + vol("letters/old") + "\n"), std::string::npos) << listed;

    const std::string restore = "cd '" + vol() + "' && echo 0 | " + environment +
                                "trash-restore '" + vol("letters/to mum.txt") + "' > /dev/null";
    ASSERT_EQ(system(restore.c_str()), 0);
    struct stat status;
    ASSERT_EQ(stat(vol("letters/to mum.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 42);
    EXPECT_FALSE(
        exists(vol(".Trash-" + std::to_string(places.user) + "/info/to mum.txt.trashinfo")));
}

TEST(TrashInfoTest, PathsArePercentEncodedAsInUrlsAndReadBack) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/ann/Report 2024.pdf", "/home/ann/Report%202024.pdf"},
        {"a/b-c_d.e~f", "a/b-c_d.e~f"},
        {"100%\n#?", "100%25%0A%23%3F"},
        {"caf\xc3\xa9", "caf%C3%A9"},
    };
    for (const auto& [path, encoded] : cases) {
        EXPECT_EQ(percentEncodePath(path), encoded);
        EXPECT_EQ(percentDecodePath(encoded), path);
    }
    EXPECT_EQ(percentDecodePath("50%"), "50%");
    EXPECT_EQ(percentDecodePath("%zz"), "%zz");
}

}  // namespace
}  // namespace vorlent

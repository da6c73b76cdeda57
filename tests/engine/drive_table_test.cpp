/*
 * Checks how a mount table becomes a table of lettered drives and how paths are translated through
 * it. Mount lines are unescaped, volumes that hold files get letters from c on, and labels are
 * taken from a folder of symbolic links. The path tests then use a small fixed table to turn texts
 * such as "d:\x" into native paths and to find the drive a native path belongs to. Apart from one
 * test that reads the machine's own mounts, the input is made by the tests themselves.
 */
#include "engine/fs/drive_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/fs/mount_table.h"
#include "tests/support/temp_tree.h"

namespace vorlent {
namespace {

namespace fs = std::filesystem;

using testsupport::TempTree;

TEST(MountTable, DecodesEscapesAndFindsTheVolumeOfAPath) {
    // An escape is a backslash with three octal digits: 040 is 32, a space, and 011, 012 and 134
    // are a tab, a newline and a backslash. Anything shorter or not octal stays as it is, as the
    // next checks show.
    EXPECT_EQ(decodeOctalEscapes("/mnt/my\\040disk"), "/mnt/my disk");
    EXPECT_EQ(decodeOctalEscapes("a\\011b\\012c\\134d"), "a\tb\nc\\d");
    EXPECT_EQ(decodeOctalEscapes("\\04"), "\\04");
    EXPECT_EQ(decodeOctalEscapes("\\x20\\9"), "\\x20\\9");

    std::vector<MountEntry> table = {
        {"/dev/a", "/", "ext4"},
        {"/dev/b", "/mnt/a", "xfs"},
        {"/dev/c", "/mnt/a", "btrfs"},
        {"/dev/d", "/mnt/a/inner", "vfat"},
    };
    // Two volumes are mounted on /mnt/a, and the later line wins because it covers the earlier
    // one.
    EXPECT_EQ(mountHolding(table, "/mnt/a/x")->type, "btrfs");
    EXPECT_EQ(mountHolding(table, "/mnt/a")->type, "btrfs");
    // The match has to end at a path separator, so "/mnt/ab" belongs to the root volume although
    // it begins with "/mnt/a".
    EXPECT_EQ(mountHolding(table, "/mnt/ab")->type, "ext4");
    EXPECT_EQ(mountHolding(table, "/mnt/a/inner/deep")->type, "vfat");
    EXPECT_EQ(mountHolding(table, "relative"), nullptr);
    // A trailing "/" on the outer folder changes nothing.
    EXPECT_TRUE(pathIsWithin("/x/y", "/x/"));
    EXPECT_FALSE(pathIsWithin("/xy", "/x"));
}

TEST(DriveTable, LettersForTheVolumesThatHoldFiles) {
    TempTree fixture;
    // Ordinary files stand in for the devices, so that the label links have something real to
    // point at.
    std::string homeDevice = fixture.write("sda2", "");
    std::string stickDevice = fixture.write("sdb1", "");
    fs::create_directory(fixture.path("labels"));
    // The relative target is resolved from the labels folder, and the link's name carries a
    // hexadecimal escape that must come out as "Home Disk".
    fs::create_symlink("../sda2", fixture.path("labels/Home\\x20Disk"));
    fs::create_symlink(stickDevice, fixture.path("labels/STICK"));
    // A link whose target does not exist must be passed over without disturbing the other labels.
    fs::create_symlink(fixture.path("gone"), fixture.path("labels/GONE"));
    // Besides plain volumes the lines hold the cases that get no letter: system file systems, the
    // memory volumes below /run and /dev, a ramfs, an ext4 volume covered by a later proc mount, a
    // device mounted on a single file, and a line without fields. /mnt/data appears twice and must
    // come out once, with the later type.
    const std::string lines[] = {
        "proc /proc proc rw 0 0",
        "sysfs /sys sysfs rw 0 0",
        "overlay / overlay rw,lowerdir=/a 0 0",
        "tmpfs /tmp tmpfs rw 0 0",
        homeDevice + " /home ext4 rw 0 0",
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0",
        "tmpfs /run/user/1000 tmpfs rw 0 0",
        "tmpfs /dev/shm tmpfs rw 0 0",
        "devpts /dev/pts devpts rw 0 0",
        stickDevice + " /run/media/u/USB\\040STICK vfat rw 0 0",
        "/dev/sr0 /media/cd iso9660 ro 0 0",
        "/dev/sdc1 /mnt/data ext4 rw 0 0",
        "/dev/sdd1 /mnt/data xfs rw 0 0",
        "nas:/share /mnt/nas nfs4 rw 0 0",
        "u@host:/ /mnt/remote fuse.sshfs rw 0 0",
        "ramfs /mnt/ram ramfs rw 0 0",
        "/dev/sde1 /mnt/hidden ext4 rw 0 0",
        "proc /mnt/hidden proc rw 0 0",
        "/dev/sdf1 /media/u/Camera exfat rw 0 0",
        "systemd-1 /proc/sys/fs/binfmt_misc autofs rw 0 0",
        homeDevice + " " + fixture.write("hosts", "") + " ext4 rw 0 0",
        "garbage",
    };
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    std::string mounts = fixture.write("mounts", text);

    DriveTable table = DriveTable::fromMountTable(mounts, fixture.path("labels"));
    struct Expected {
        char letter;
        const char* mountPoint;
        const char* type;
        DriveKind kind;
        const char* label;
    };
    // The root has c, and the others follow in the byte order of their mount points, not in the
    // order of the lines. So /home gets d although /tmp is listed before it.
    const Expected expected[] = {
        {'c', "/", "overlay", DriveKind::Fixed, ""},
        {'d', "/home", "ext4", DriveKind::Fixed, "Home Disk"},
        {'e', "/media/cd", "iso9660", DriveKind::Optical, ""},
        {'f', "/media/u/Camera", "exfat", DriveKind::Removable, ""},
        {'g', "/mnt/data", "xfs", DriveKind::Fixed, ""},
        {'h', "/mnt/nas", "nfs4", DriveKind::Network, ""},
        {'i', "/mnt/remote", "fuse.sshfs", DriveKind::Network, ""},
        {'j', "/run/media/u/USB STICK", "vfat", DriveKind::Removable, "STICK"},
        {'k', "/tmp", "tmpfs", DriveKind::Memory, ""},
    };
    // The count shows that none of the unwanted lines got a letter; the loop only looks up the
    // expected ones.
    ASSERT_EQ(table.drives().size(), std::size(expected));
    for (const auto& e : expected) {
        const Drive* drive = table.find(e.letter);
        ASSERT_NE(drive, nullptr) << e.letter;
        EXPECT_EQ(drive->letter, e.letter);
        EXPECT_EQ(drive->mountPoint, e.mountPoint) << e.letter;
        EXPECT_EQ(drive->fileSystemType, e.type) << e.letter;
        EXPECT_EQ(drive->kind, e.kind) << e.letter;
        EXPECT_EQ(drive->label, e.label) << e.letter;
    }
    // Equal pointers show that both cases of the letter lead to the same entry. 'l' is the first
    // letter after the last drive.
    EXPECT_EQ(table.find('D'), table.find('d'));
    EXPECT_EQ(table.find('l'), nullptr);
}

TEST(DriveTable, LettersEndAtZ) {
    TempTree fixture;
    std::string text = "/dev/root / ext4 rw 0 0\n";
    for (int i = 0; i < 40; ++i) {
        // Starting at 100 gives every name three digits, so the byte order of the mount points is
        // also their numeric order.
        text += "/dev/x /mnt/v" + std::to_string(100 + i) + " ext4 rw 0 0\n";
    }
    DriveTable table =
        DriveTable::fromMountTable(fixture.write("mounts", text), fixture.path("no-labels"));
    // From c to z there are 24 letters for 41 volumes. The root takes c and v100 takes d, so z, 22
    // letters after d, is v122, and the rest get none.
    EXPECT_EQ(table.drives().size(), 24u);
    EXPECT_EQ(table.find('z')->mountPoint, "/mnt/v122");
    // A mount table that cannot be read gives an empty table, not an error.
    EXPECT_TRUE(DriveTable::fromMountTable(fixture.path("missing")).drives().empty());
}

TEST(DriveTable, TheMachinesRootIsC) {
    // The content depends on the machine, so only what is expected on any of them is checked: the
    // root is c and no system folder has a letter.
    DriveTable table = DriveTable::fromMountTable();
    ASSERT_NE(table.find('c'), nullptr);
    EXPECT_EQ(table.find('c')->mountPoint, "/");
    for (const auto& [letter, drive] : table.drives()) {
        EXPECT_FALSE(drive.mountPoint.starts_with("/proc")) << drive.mountPoint;
        EXPECT_FALSE(drive.mountPoint.starts_with("/sys")) << drive.mountPoint;
    }
}

// Four drives; one letter added in upper case, one mount point with a trailing "/".
DriveTable fixtureDrives() {
    DriveTable table;
    table.add({'c', "/", "ext4", "", DriveKind::Fixed});
    table.add({'D', "/home", "ext4", "", DriveKind::Fixed});
    table.add({'e', "/mnt/my disk", "vfat", "", DriveKind::Removable});
    // The trailing "/" stays in the native path of "t:" itself, but must not be doubled when a
    // name is added, as in "/tmp/fixture/x".
    table.add({'t', "/tmp/fixture/", "tmpfs", "", DriveKind::Memory});
    return table;
}

TEST(DriveTable, PathTextsAndTheirNativePaths) {
    const DriveTable table = fixtureDrives();
    // The backslash after the colon may be missing, and a single one at the end is dropped. An
    // empty name, ".", ".." or a "/" anywhere refuses the whole text, even where the steps would
    // stay inside the drive, as in "d:\a\..". Bytes that are not valid UTF-8 pass through
    // unchanged.
    const std::pair<const char*, std::optional<std::string>> paths[] = {
        {"c:\\a\\b", "/a/b"},
        {"C:\\a\\b", "/a/b"},
        {"c:\\", "/"},
        {"C:\\", "/"},
        {"c:", "/"},
        {"C:", "/"},
        {"d:\\x", "/home/x"},
        {"D:\\", "/home"},
        {"d:", "/home"},
        {"d:\\a\\b\\", "/home/a/b"},
        {"e:\\photos\\2024", "/mnt/my disk/photos/2024"},
        {"t:\\x", "/tmp/fixture/x"},
        {"t:", "/tmp/fixture/"},
        {"c:a", "/a"},
        {"d:\\name with \xff bytes.txt", "/home/name with \xff bytes.txt"},
        {"d:\\...\\..a\\a..", "/home/.../..a/a.."},  // names, not steps
        {"d:\\.hidden", "/home/.hidden"},
        // Texts that would leave the drive or name nothing a listing gives.
        {"d:\\..", std::nullopt},
        {"d:\\..\\..\\etc", std::nullopt},
        {"D:\\a\\..\\..\\etc", std::nullopt},
        {"d:\\a\\..", std::nullopt},
        {"d:\\a\\..\\", std::nullopt},
        {"d:..", std::nullopt},
        {"d:\\.", std::nullopt},
        {"d:\\a\\.\\b", std::nullopt},
        {"t:\\.\\", std::nullopt},
        {"d:\\a\\\\b", std::nullopt},
        {"d:\\\\a", std::nullopt},
        {"d:\\\\", std::nullopt},
        {"d:\\a\\\\", std::nullopt},
        {"d:\\../../etc", std::nullopt},
        {"d:\\a/b", std::nullopt},
        {"d:\\/etc", std::nullopt},
        // No drive: an unknown letter, no letter, no colon.
        {"q:\\", std::nullopt},
        {"Q:\\a", std::nullopt},
        {"1:\\a", std::nullopt},
        {":\\a", std::nullopt},
        {"", std::nullopt},
        {"c", std::nullopt},
        {"\\a", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"/home", std::nullopt},
    };
    for (const auto& [text, native] : paths)
        EXPECT_EQ(table.nativePath(text), native) << text;
    // A zero byte would end the native path early: "/home/..\0" opens as "/home/..".
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte and what follows it; a plain literal would be cut off
    // there and test another text.
    EXPECT_EQ(table.nativePath("d:\\..\0x"sv), std::nullopt);
    EXPECT_EQ(table.nativePath("d:\\a\0"sv), std::nullopt);
}

TEST(DriveTable, PathsAndTheirDrives) {
    DriveTable table = fixtureDrives();
    ASSERT_NE(table.find('d'), nullptr);
    EXPECT_EQ(table.find('d')->letter, 'd');

    // The deepest mount point that holds the path decides, compared by whole names: "/homes" and
    // "/tmp/fixtures" fall to the root drive. "/tmp/fixture" finds its drive although that mount
    // point was added with a trailing "/".
    const std::pair<const char*, std::optional<char>> drives[] = {
        {"/", 'c'},
        {"/homes", 'c'},
        {"/home", 'd'},
        {"/home/u/file", 'd'},
        {"/mnt/my disk/a", 'e'},
        {"/tmp/fixture", 't'},
        {"/tmp/fixture/x", 't'},
        {"/tmp/fixtures", 'c'},
        {"relative", std::nullopt},
    };
    for (const auto& [path, letter] : drives)
        EXPECT_EQ(table.driveOf(path), letter) << path;

    // Adding a letter that is already taken replaces its drive. /home then has no drive of its own
    // and falls to the root's, while "d:" leads to /srv.
    table.add({'d', "/srv", "ext4", "", DriveKind::Fixed});
    EXPECT_EQ(table.driveOf("/home/u"), 'c');
    EXPECT_EQ(table.nativePath("d:\\x"), "/srv/x");
}

}  // namespace
}  // namespace vorlent

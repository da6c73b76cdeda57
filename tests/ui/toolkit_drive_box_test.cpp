// The drive box: one entry per letter with its mount point and label, the lower-case letter,
// the start on the drive of the current directory, and change signals on real changes only.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <string>

#include "engine/fs/drive_table.h"
#include "toolkit/drive_box.h"

namespace vorlent::toolkit {
namespace {

DriveTable threeDrives() {
    DriveTable table;
    table.add({'c', "/", "ext4", "", DriveKind::Fixed});
    table.add({'d', "/media/stick", "vfat", "STICK", DriveKind::Removable});
    table.add({'e', "/tmp", "tmpfs", "", DriveKind::Memory});
    return table;
}

TEST(DriveBox, ShowsOneEntryPerLetterWithMountPointLabelAndIcon) {
    DriveBox box(threeDrives(), "/");
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(0), QStringLiteral("c:  /"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("d:  /media/stick  STICK"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("e:  /tmp"));
    for (int entry = 0; entry < box.count(); ++entry) {
        EXPECT_FALSE(box.itemIcon(entry).isNull()) << entry;
    }
    EXPECT_FALSE(box.isEditable());
}

TEST(DriveBox, StartsOnTheDriveOfTheCurrentDirectory) {
    struct Case {
        const char* directory;
        char expected;
    };
    const Case cases[] = {
        {"/media/stick/photos", 'd'},
        {"/tmp", 'e'},
        {"/home/anna", 'c'},
        {"/media/sticky", 'c'},  // a longer name, not a folder below /media/stick
        {"", 'c'},               // no current directory
    };
    for (const Case& each : cases) {
        DriveBox box(threeDrives(), each.directory);
        EXPECT_EQ(box.letter(), each.expected) << each.directory;
    }

    DriveTable withoutRoot;
    withoutRoot.add({'d', "/srv/data", "ext4", "", DriveKind::Fixed});
    withoutRoot.add({'e', "/srv/more", "ext4", "", DriveKind::Network});
    EXPECT_EQ(DriveBox(withoutRoot, "/elsewhere").letter(), 'd');
    EXPECT_EQ(DriveBox(withoutRoot, "/srv/more/x").letter(), 'e');
    EXPECT_EQ(DriveBox(DriveTable{}, "/").letter(), 'c');  // empty box
}

TEST(DriveBox, ReportsOnlyRealChangesOfTheDrive) {
    DriveBox box(threeDrives(), "/");
    QSignalSpy changes(&box, &DriveBox::driveChanged);

    EXPECT_TRUE(box.setLetter('D'));  // either case
    EXPECT_EQ(box.letter(), 'd');
    EXPECT_TRUE(box.setLetter('d'));  // the same drive again
    EXPECT_FALSE(box.setLetter('x'));
    EXPECT_EQ(box.letter(), 'd');
    box.setCurrentIndex(1);  // the user picks the entry already shown
    box.setCurrentIndex(2);  // and then another
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).value<char>(), 'd');
    EXPECT_EQ(changes.at(1).at(0).value<char>(), 'e');
}

TEST(DriveBox, TheKeyboardChangesTheDriveLikeAChoice) {
    DriveBox box(threeDrives(), "/");
    box.show();
    QSignalSpy changes(&box, &DriveBox::driveChanged);
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<char>(), 'd');
}

}  // namespace
}  // namespace vorlent::toolkit

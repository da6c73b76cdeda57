// Deleting the selected rows' files: the questions asked and the answers given, which files go
// and which rows stay, and DriveChanged, as a table of cases over the in-memory drive.

#include "session/duplicates/dup_deletion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/session/dup_files_fixture.h"

namespace vorlent {
namespace {

using ::testing::ElementsAreArray;

// Compared whole with the view's log, so the double space and the default answer in brackets
// count.
const std::string kConfirm =
    "ask Confirm Delete: This will permanently delete selected file(s).  Do you wish to "
    "continue? [No]";
const std::string kProtected =
    "ask Confirm Delete: Selected file is a read-only, hidden or system file.  Remove it "
    "anyways? [No]";
const std::string kProblem = "message There was a problem deleting the selected file.";

// The tests fill this by position, so the order of the members matters. The first part arranges
// the drive, the selection and the answers; the rest is what must be found afterwards.
struct DeletionCase {
    const char* what;
    // Four copies of readme.txt, listed in /c/a, /c/b, /c/c and /c/d in that order; the change
    // made after the retrieval.
    std::function<void(MemoryFileSystem&)> afterRetrieval;
    // Row numbers before any deletion; those in lines and selectedAfter count the rows as they
    // stand at that moment, after earlier removals.
    std::vector<int> selected;
    // Used up in order, the general question first, then one for each protected file reached. With
    // none given, the question takes its default.
    std::vector<DupAnswer> answers;
    std::vector<std::string> lines;      // from the first question on
    std::vector<std::string> filesLeft;  // of /c/a ... /c/d
    std::vector<std::string> rowsLeft;   // their locations
    std::vector<int> selectedAfter;
    bool driveChanged;
};

class DupDeletionTest : public DupFilesTest {
protected:
    // Lists the four copies, applies the case's change to the drive, selects rows and deletes,
    // then compares the log, the files, the rows and the selection. The change must follow the
    // listing, or the rows would already show it.
    void run(const DeletionCase& each) {
        SCOPED_TRACE(each.what);
        for (const char* folder : {"a", "b", "c", "d"})
            memory.addFile("/c/" + std::string(folder) + "/readme.txt", 1);
        // Takes the place of the plain copy from the loop, so row 1 is read-only in every case and
        // selecting it brings up the second question.
        memory.addFile("/c/b/readme.txt", 1, {.attributes = kArchive | kReadOnly});
        show("readme.txt", 4);
        ASSERT_EQ(view.rows.size(), 4u);
        if (each.afterRetrieval)
            each.afterRetrieval(memory);
        view.selected.assign(4, false);
        for (int row : each.selected)
            view.selected[static_cast<std::size_t>(row)] = true;
        // The selection was written straight into the view, so the click is passed on by hand; the
        // delete button must be enabled by it before DeleteClick.
        view.files->filelistClick();
        ASSERT_TRUE(view.deleteEnabled);
        view.answers.assign(each.answers.begin(), each.answers.end());
        // Drops what listing and selecting logged, so that the first line left is the
        // confirmation.
        view.lines.clear();

        files.DeleteClick();

        EXPECT_THAT(view.lines, ElementsAreArray(each.lines));
        std::vector<std::string> left;
        for (const char* folder : {"a", "b", "c", "d"}) {
            // A negative result means there is no file at that path.
            if (memory.fileAttributes("/c/" + std::string(folder) + "/readme.txt") >= 0)
                left.push_back(folder);
        }
        EXPECT_THAT(left, ElementsAreArray(each.filesLeft));
        std::vector<std::string> rows;
        std::vector<int> selectedAfter;
        for (int row = 0; row < view.rowCount(); ++row) {
            rows.push_back(view.rows[static_cast<std::size_t>(row)].location);
            if (view.isRowSelected(row))
                selectedAfter.push_back(row);
        }
        EXPECT_THAT(rows, ElementsAreArray(each.rowsLeft));
        EXPECT_THAT(selectedAfter, ElementsAreArray(each.selectedAfter));
        // The button stays enabled exactly as long as some row is still selected.
        EXPECT_EQ(view.deleteEnabled, !each.selectedAfter.empty());
        EXPECT_EQ(files.DriveChanged(), each.driveChanged);
    }
};

// Row numbers shift as rows go. Removing a makes b row 0, where it is kept and deselected; c, once
// row 2, is then focused and removed as row 1.
TEST_F(DupDeletionTest, ThreeRowsTheSecondReadOnlyAnsweredNo) {
    run({"three rows, the second read-only and kept",
         nullptr,
         {0, 1, 2},
         {DupAnswer::Yes, DupAnswer::No},
         {kConfirm, "focus 0", "remove 0", "focus 0", kProtected, "deselect 0", "focus 1",
          "remove 1", "delete off"},
         {"b", "d"},
         {"c:\\b", "c:\\d"},
         {},
         true});
}

// The protected row is the last one selected: no removal follows its No, and yet Delete ends
// disabled with nothing selected, so that it cannot ask its question about nothing.
TEST_F(DupDeletionTest, TwoRowsTheSecondReadOnlyAnsweredNoEndWithDeleteDisabled) {
    run({"two rows, the second read-only and kept",
         nullptr,
         {0, 1},
         {DupAnswer::Yes, DupAnswer::No},
         {kConfirm, "focus 0", "remove 0", "focus 0", kProtected, "deselect 0", "delete off"},
         {"b", "c", "d"},
         {"c:\\b", "c:\\c", "c:\\d"},
         {},
         true});
    // Delete pressed all the same (a key, or a click on its way): no question.
    view.lines.clear();
    files.DeleteClick();
    EXPECT_THAT(view.lines, ElementsAreArray({"delete off"}));
    EXPECT_EQ(view.questions.size(), 2u);
}

// The general Yes does not cover a read-only file: it needs a Yes of its own.
TEST_F(DupDeletionTest, AProtectedFileAnsweredYesIsDeleted) {
    run({"the read-only file, Yes",
         nullptr,
         {1},
         {DupAnswer::Yes, DupAnswer::Yes},
         {kConfirm, "focus 1", kProtected, "remove 1", "delete off"},
         {"a", "c", "d"},
         {"c:\\a", "c:\\c", "c:\\d"},
         {},
         true});
}

// One question covers both rows, and a No leaves the log without even a focus line.
TEST_F(DupDeletionTest, AnyAnswerButYesToTheFirstQuestionDeletesNothing) {
    run({"No at the first question",
         nullptr,
         {0, 3},
         {DupAnswer::No},
         {kConfirm},
         {"a", "b", "c", "d"},
         {"c:\\a", "c:\\b", "c:\\c", "c:\\d"},
         {0, 3},
         false});
    // Enter: the default, No.
}

TEST_F(DupDeletionTest, TheDefaultAnswerToTheFirstQuestionIsNo) {
    run({"Enter at the first question",
         nullptr,
         {0},
         {},
         {kConfirm},
         {"a", "b", "c", "d"},
         {"c:\\a", "c:\\b", "c:\\c", "c:\\d"},
         {0},
         false});
}

// Row 0 fails first, so rows 2 and 3 are never tried. With no row removed their numbers still
// hold, and the drive counts as unchanged.
TEST_F(DupDeletionTest, AFirstDeletionThatFailsEndsItAllAndKeepsTheSelection) {
    run({"the first deletion fails",
         [](MemoryFileSystem& drive) { drive.setDeleteError("/c/a/readme.txt", EBUSY); },
         {0, 2, 3},
         {DupAnswer::Yes},
         {kConfirm, "focus 0", kProblem},
         {"a", "b", "c", "d"},
         {"c:\\a", "c:\\b", "c:\\c", "c:\\d"},
         {0, 2, 3},
         false});
}

// Once a is gone, c and d move from rows 2 and 3 to 1 and 2. The failure at c ends the run before
// d, yet the one deletion made is enough for DriveChanged.
TEST_F(DupDeletionTest, ALaterFailureKeepsWhatWasDeletedAndTheRestSelected) {
    run({"the second deletion fails",
         [](MemoryFileSystem& drive) { drive.setDeleteError("/c/c/readme.txt", EACCES); },
         {0, 2, 3},
         {DupAnswer::Yes},
         {kConfirm, "focus 0", "remove 0", "focus 1", kProblem},
         {"b", "c", "d"},
         {"c:\\b", "c:\\c", "c:\\d"},
         {1, 2},
         true});
}

// A file gone since the retrieval cannot have its attributes read: the protected-file question.
TEST_F(DupDeletionTest, AFileGoneSinceTheRetrievalAnsweredNoIsPassedOver) {
    // No only deselects the row, so a stays listed without a file behind it. As nothing above d
    // was removed, d is still row 3 when its turn comes.
    run({"a file gone, No",
         [](MemoryFileSystem& drive) { drive.remove("/c/a/readme.txt"); },
         {0, 3},
         {DupAnswer::Yes, DupAnswer::No},
         {kConfirm, "focus 0", kProtected, "deselect 0", "focus 3", "remove 3", "delete off"},
         {"b", "c"},
         {"c:\\a", "c:\\b", "c:\\c"},
         {},
         true});
}

// Yes leads on to a deletion that fails, which ends the run: d is not tried, both rows stay
// selected and DriveChanged stays false.
TEST_F(DupDeletionTest, AFileGoneSinceTheRetrievalAnsweredYesIsAProblem) {
    run({"a file gone, Yes",
         [](MemoryFileSystem& drive) { drive.remove("/c/a/readme.txt"); },
         {0, 3},
         {DupAnswer::Yes, DupAnswer::Yes},
         {kConfirm, "focus 0", kProtected, kProblem},
         {"b", "c", "d"},
         {"c:\\a", "c:\\b", "c:\\c", "c:\\d"},
         {0, 3},
         false});
}

// Another file under the listed name is not the file listed: it is neither read nor deleted.
TEST_F(DupDeletionTest, AFileReplacedSinceTheRetrievalIsNotDeleted) {
    run({"a file replaced, Yes",
         [](MemoryFileSystem& drive) {
             // Removed and added anew, so that the name matches but the file does not. The new
             // file is a plain one, yet the protected-file question still comes, and a Yes to it
             // ends in the problem message.
             drive.remove("/c/d/readme.txt");
             drive.addFile("/c/d/readme.txt", 99);
         },
         {3},
         {DupAnswer::Yes, DupAnswer::Yes},
         {kConfirm, "focus 3", kProtected, kProblem},
         {"a", "b", "c", "d"},
         {"c:\\a", "c:\\b", "c:\\c", "c:\\d"},
         {3},
         false});
}

// The read-only mark is cleared before the deletion is tried and is not put back when that fails.
// The copy in /c/b is not selected and keeps its mark.
TEST_F(DupDeletionTest, TheReadOnlyFileKeepsItsAttributesClearedWhenItsDeletionFails) {
    memory.addFile("/c/a/notes.txt", 1, {.attributes = kArchive | kReadOnly});
    memory.addFile("/c/b/notes.txt", 1, {.attributes = kArchive | kReadOnly | kHidden});
    show("notes.txt", 2);
    memory.setDeleteError("/c/a/notes.txt", EPERM);
    view.clickRows({0});
    view.answers = {DupAnswer::Yes, DupAnswer::Yes};
    files.DeleteClick();
    EXPECT_EQ(memory.fileAttributes("/c/a/notes.txt") & kReadOnly, 0);
    EXPECT_EQ(memory.fileAttributes("/c/b/notes.txt") & kReadOnly, kReadOnly);
}

// The first file has no attributes set, so its leading dot alone makes it hidden; the second has
// the system attribute. That makes three questions, the general one and one for each file, and the
// two refusals leave both rows and the drive as they were.
TEST_F(DupDeletionTest, HiddenAndSystemFilesAskToo) {
    memory.addFile("/c/a/.profile", 1);
    memory.addFile("/c/b/.profile", 1, {.attributes = kSystem});
    show(".profile", 2);
    view.clickRows({0, 1});
    view.answers = {DupAnswer::Yes, DupAnswer::No, DupAnswer::No};
    files.DeleteClick();
    EXPECT_EQ(view.questions.size(), 3u);
    EXPECT_EQ(view.rows.size(), 2u);
    EXPECT_FALSE(files.DriveChanged());
}

}  // namespace
}  // namespace vorlent

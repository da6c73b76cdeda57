// The duplicate files dialog when threads cannot be started: a retrieval without a thread ends
// at once as one that found nothing, with a message giving the system's reason, and the next
// one retrieves; a search (of the whole drive, or one that stops at a count) whose helpers
// cannot all be started is done by those that were, down to the calling thread alone, with the
// rows of the search on one thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "session/duplicates/dup_search.h"
#include "session/duplicates/duplicate_files.h"
#include "tests/session/recording_dup_file_view.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DupThreadStartTest : public ::testing::Test {
protected:
    DupThreadStartTest() {
        setenv("TZ", "UTC", 1);
        tzset();
        memory.addFolder("/c");
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        view.files = &files;
    }

    std::vector<std::string> captions(const DupSearchResult& result) {
        std::vector<std::string> all;
        for (const DupRow& row : result.rows)
            all.push_back(row.name + " @ " + row.location + " " + row.file.nativePath());
        return all;
    }

    MemoryFileSystem memory;
    ListingDupDialogFileSystem listed{memory};
    DriveTable drives;
    ValueFormat format;
    DateTimeSeparators separators;
    RecordingDupFileView view;
    RefusingStarter starter{0};
    DuplicateFiles files{{listed, drives, format, separators, 1}, view, starter};
};

TEST_F(DupThreadStartTest, ARetrievalWithoutAThreadFindsNothingSaysWhyAndTheNextOneRetrieves) {
    memory.addFile("/c/readme.txt", 10);
    memory.addFile("/c/docs/README.TXT", 20);

    EXPECT_NO_THROW(files.ShowDuplicates("c:", "readme.txt", 2));
    view.finishRetrieval();
    EXPECT_THAT(
        view.linesFrom("checkbox 1 off"),
        ElementsAre("checkbox 1 off", "begin 1", "clear 1", "rows 1 0", "status 1 Ready", "end 1",
                    "checkbox 1 on", std::string("message ") + kNoThreadMessage + "."));
    EXPECT_THAT(view.captions(), IsEmpty());
    EXPECT_FALSE(files.isRetrieving());
    EXPECT_FALSE(view.updating);
    EXPECT_TRUE(view.checkBoxEnabled);

    // Ticking the box, once a thread can be started, retrieves as ever.
    starter.allow(1);
    view.checked = true;
    files.CheckBox1Click(true);
    view.finishRetrieval();
    EXPECT_THAT(view.linesFrom("status 2 Ready"),
                ElementsAre("status 2 Ready", "end 2", "checkbox 2 on"));
    EXPECT_THAT(view.captions(), ElementsAre("readme.txt @ c:\\", "readme.txt @ c:\\docs"));
    EXPECT_EQ(view.status, "Ready");
}

// A random tree, searched on one thread and on eight whose helpers are refused from some
// point on: the same rows in the same order.
TEST_F(DupThreadStartTest, ASearchWithFewerHelpersFindsTheRowsOfOne) {
    std::mt19937 random(20251224);
    std::vector<std::string> folders{"/c"};
    for (int step = 0; step < 1500; ++step) {
        const std::string& parent = folders[random() % folders.size()];
        if (random() % 3 == 0) {
            folders.push_back(parent + "/d" + std::to_string(step));
            memory.addFolder(folders.back());
        } else {
            memory.addFile(parent + "/" + (random() % 2 == 0 ? "readme.txt" : "other.txt"), 1,
                           {.modified = static_cast<std::int64_t>(random() % 100000000)});
        }
    }
    DupSearchRequest request;
    request.rootText = "c:";
    request.volumeRoot = "/c";
    request.match = DupNameMatch::forSearch("readme.txt", false);
    const auto never = [] { return false; };
    const DupSearchResult one = SearchDuplicates({listed, format, separators}, request, never, 1);
    ASSERT_GT(one.rows.size(), 100u);

    for (int allowed : {0, 1, 3}) {
        RefusingStarter helpers(allowed);
        const DupSearchResult several =
            SearchDuplicates({listed, format, separators}, request, never, 8, helpers);
        EXPECT_EQ(captions(several), captions(one)) << allowed << " helpers";
        EXPECT_EQ(several.foldersOpened, one.foldersOpened) << allowed << " helpers";
        EXPECT_EQ(helpers.refusals(), 1) << "the starting ends at the first refusal";
    }
    // A search that stops at a count, likewise.
    DupSearchRequest counted = request;
    counted.stopCount = static_cast<std::int64_t>(one.rows.size() / 2);
    const DupSearchResult half = SearchDuplicates({listed, format, separators}, counted, never, 1);
    for (int allowed : {0, 1, 3}) {
        RefusingStarter helpers(allowed);
        const DupSearchResult several =
            SearchDuplicates({listed, format, separators}, counted, never, 8, helpers);
        EXPECT_EQ(captions(several), captions(half)) << allowed << " helpers";
        EXPECT_EQ(several.foldersOpened, half.foldersOpened) << allowed << " helpers";
        EXPECT_EQ(helpers.refusals(), 1);
    }
    // And with all seven helpers, once they can be started.
    RefusingStarter helpers(7);
    const DupSearchResult all =
        SearchDuplicates({listed, format, separators}, request, never, 8, helpers);
    EXPECT_EQ(captions(all), captions(one));
    EXPECT_EQ(helpers.refusals(), 0);
}

}  // namespace
}  // namespace vorlent

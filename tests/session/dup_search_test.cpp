// The search for every file of one name: depth first in each folder's own order, the stop test
// with the row that reaches the stop count as the last and no folder opened after it, the
// whole drive when fewer copies are left, folders that cannot be read, literal names and the
// any-extension pattern, the rows' texts and real paths, and the search on several threads,
// which finds the same rows in the same order.

#include "session/duplicates/dup_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/forwarding_file_system.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Passes every call on and notes every folder opened for listing (native path), in order.
class OpeningLog final : public testsupport::ForwardingFileSystem {
public:
    explicit OpeningLog(FileSystem& inner) : ForwardingFileSystem(inner) {}

    // The folder is noted before the inner call is made, so a folder whose opening fails is in the
    // log too; the test with the locked folder counts on that. The returned listing is wrapped
    // with the same log, because the folders below are opened by name through it and not through
    // this method.
    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        note(folder);
        return testsupport::wrapListing<Listing>(inner().openListing(folder, pattern), *this,
                                                 folder);
    }

    // Gives a copy made under the lock, since a search on several threads may still be adding to
    // the log.
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    // Carries its own path, because openSubfolder is given only a name: a listing of "/c" asked
    // for "docs" notes "/c/docs" and hands that path to the subfolder's wrapper, which extends it
    // in turn.
    class Listing final : public testsupport::ForwardingListing {
    public:
        Listing(std::unique_ptr<DirectoryListing> inner, OpeningLog& log, std::string folder)
            : ForwardingListing(std::move(inner)), log_(log), folder_(std::move(folder)) {}
        std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                        std::string_view pattern) override {
            std::string folder = folder_ + "/" + std::string(name);
            log_.note(folder);
            // The path is moved away only here, after note has copied it into the log.
            return testsupport::wrapListing<Listing>(inner().openSubfolder(name, pattern), log_,
                                                     std::move(folder));
        }

    private:
        // A reference, so the log has to outlive each listing opened through it.
        OpeningLog& log_;
        std::string folder_;
    };

    // Called by the log and by its listings, from whichever search thread opens the folder, hence
    // the lock.
    void note(const std::string& folder) {
        std::lock_guard lock(mutex_);
        opened_.push_back(folder);
    }

    std::mutex mutex_;
    std::vector<std::string> opened_;
};

class DupSearchTest : public ::testing::Test {
protected:
    // The zone is fixed so that date texts such as "01/04/70 13:07" come out the same on any
    // machine; tzset makes the C library take up the changed variable. The root folder is made
    // here, so a test can add files or nothing at all and still have a drive to open.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        memory.addFolder("/c");
    }

    // Searches drive c through the log. Without a stop count the search has no number of rows to
    // end at, and since the cut test passed here answers false, nothing else shortens it either.
    DupSearchResult search(const std::string& name, std::optional<std::int64_t> stopCount,
                           bool anyExtension = false, unsigned threads = 1) {
        DupSearchRequest request;
        request.rootText = "c:";
        request.volumeRoot = "/c";
        request.match = DupNameMatch::forSearch(name, anyExtension);
        request.stopCount = stopCount;
        return SearchDuplicates(
            {files, format, separators}, request, [] { return false; }, threads);
    }

    // The texts a row shows, which are in lower case. Two copies in one folder that differ only in
    // case give equal captions, so tests that must tell them apart use realPaths.
    static std::vector<std::string> captions(const DupSearchResult& result) {
        std::vector<std::string> all;
        for (const DupRow& row : result.rows)
            all.push_back(row.name + " @ " + row.location);
        return all;
    }
    static std::vector<std::string> realPaths(const DupSearchResult& result) {
        std::vector<std::string> all;
        for (const DupRow& row : result.rows)
            all.push_back(row.file.nativePath());
        return all;
    }

    MemoryFileSystem memory;
    OpeningLog log{memory};
    ListingDupDialogFileSystem files{log, memory};
    ValueFormat format;
    DateTimeSeparators separators;
};

TEST_F(DupSearchTest, TheRootsFileAndACopyBelowMakeTwoRowsWithTheirTextsAndRealPaths) {
    // The time is 259,200 + 46,800 + 420 = 306,420 seconds after the start of 1970, which in UTC
    // is 4 January, 13:07.
    memory.addFile("/c/readme.txt", 1234, {.modified = 86400 * 3 + 3600 * 13 + 60 * 7});
    memory.addFile("/c/Docs/README.TXT", 5000000000, {.modified = 0});

    const DupSearchResult result = search("readme.txt", 2);

    EXPECT_THAT(captions(result), ElementsAre("readme.txt @ c:\\", "readme.txt @ c:\\docs"));
    EXPECT_THAT(realPaths(result), ElementsAre("/c/readme.txt", "/c/Docs/README.TXT"));
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[0].sizeText, "1,234");
    EXPECT_EQ(result.rows[1].sizeText, "5,000,000,000");
    EXPECT_EQ(result.rows[0].dateText, "01/04/70 13:07");
    EXPECT_EQ(result.rows[1].dateText, "01/01/70 00:00");
    EXPECT_EQ(result.rows[0].file.volumeRoot, "/c");
    EXPECT_EQ(result.rows[0].file.relativePath, "readme.txt");
    // The two rows must stand for two files, not for one file found twice.
    EXPECT_NE(result.rows[0].file.inode, result.rows[1].file.inode);
    // Reaching the stop count is a normal end; cut is for a search that the caller's callback
    // ended.
    EXPECT_FALSE(result.cut);
}

// A copy made after the scan in c:\zzz is found only when the listing reaches it before the
// count is complete; once it is, no other folder is opened.
TEST_F(DupSearchTest, TheCountStopsTheSearchInTheListingsOrder) {
    struct Case {
        bool docsFirst;
        std::vector<std::string> rows;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {true, {"readme.txt @ c:\\", "readme.txt @ c:\\docs"}, {"/c", "/c/docs"}},
        {false, {"readme.txt @ c:\\", "readme.txt @ c:\\zzz"}, {"/c", "/c/zzz"}},
    };
    for (const Case& each : cases) {
        MemoryFileSystem drive;
        drive.addFile("/c/readme.txt", 1);
        for (const char* first : {each.docsFirst ? "docs" : "zzz", each.docsFirst ? "zzz" : "docs"})
            drive.addFile("/c/" + std::string(first) + "/readme.txt", 2);
        drive.addFile("/c/after/readme.txt", 3);
        OpeningLog opened(drive);
        ListingDupDialogFileSystem through(opened, drive);
        DupSearchRequest request{"c:", "/c", DupNameMatch::exactName("readme.txt"), 2};
        const DupSearchResult result =
            SearchDuplicates({through, format, separators}, request, [] { return false; });
        EXPECT_EQ(captions(result), each.rows);
        EXPECT_EQ(opened.opened(), each.opened);
        EXPECT_EQ(result.foldersOpened, static_cast<std::int64_t>(each.opened.size()));
    }
}

// One copy exists where two are expected, so the count is not reached and even the empty folders
// and the one without a match have to be opened.
TEST_F(DupSearchTest, FewerCopiesThanExpectedSearchTheWholeDrive) {
    memory.addFile("/c/docs/readme.txt", 1);
    memory.addFolder("/c/docs/old");
    memory.addFolder("/c/games/saves");
    memory.addFile("/c/games/notes.txt", 1);

    const DupSearchResult result = search("readme.txt", 2);

    EXPECT_THAT(captions(result), ElementsAre("readme.txt @ c:\\docs"));
    EXPECT_THAT(log.opened(),
                ElementsAre("/c", "/c/docs", "/c/docs/old", "/c/games", "/c/games/saves"));
}

TEST_F(DupSearchTest, DepthFirstInTheListingsOrderAFoldersOwnFilesFirst) {
    memory.addFolder("/c/b");
    // This subfolder is made before F.TXT beside it, and the root's f.txt is made last of all, yet
    // both files must come ahead of the rows from the subfolders next to them. Folders keep their
    // own order: b was added before a, so everything under b comes first.
    memory.addFile("/c/b/inner/f.txt", 1);
    memory.addFile("/c/b/F.TXT", 1);
    memory.addFile("/c/a/f.txt", 1);
    memory.addFile("/c/a/deeper/f.txt", 1);
    memory.addFile("/c/f.txt", 1);

    const DupSearchResult result = search("f.txt", std::nullopt);

    EXPECT_THAT(captions(result),
                ElementsAre("f.txt @ c:\\", "f.txt @ c:\\b", "f.txt @ c:\\b\\inner",
                            "f.txt @ c:\\a", "f.txt @ c:\\a\\deeper"));
    EXPECT_THAT(log.opened(), ElementsAre("/c", "/c/b", "/c/b/inner", "/c/a", "/c/a/deeper"));
}

// The row that reaches the count is the last: the rest of its folder, its subfolders and every
// folder after it stay unread.
TEST_F(DupSearchTest, TheRowThatReachesTheCountIsTheLast) {
    // The first two files reach the count of 2, so the third in the same folder gives no row even
    // though its listing is already open.
    memory.addFile("/c/docs/README.TXT", 1);
    memory.addFile("/c/docs/readme.txt", 1);
    memory.addFile("/c/docs/ReadMe.txt", 1);
    memory.addFile("/c/docs/below/readme.txt", 1);
    memory.addFile("/c/later/readme.txt", 1);

    const DupSearchResult result = search("readme.txt", 2);

    EXPECT_THAT(realPaths(result), ElementsAre("/c/docs/README.TXT", "/c/docs/readme.txt"));
    EXPECT_THAT(log.opened(), ElementsAre("/c", "/c/docs"));
}

// A count of 0 or below holds at once: at most the root's first file of the name is listed and
// no other folder is opened.
TEST_F(DupSearchTest, ACountOfNoneOrBelowListsAtMostTheRootsFirstCopy) {
    struct Case {
        std::int64_t count;
        bool rootHolds;
        std::size_t rows;
    };
    for (const Case each : {Case{0, true, 1}, Case{0, false, 0}, Case{-5, true, 1},
                            Case{-5, false, 0}, Case{1, true, 1}}) {
        MemoryFileSystem drive;
        if (each.rootHolds) {
            drive.addFile("/c/readme.txt", 1);
            drive.addFile("/c/README.TXT", 1);
        }
        drive.addFile("/c/docs/readme.txt", 1);
        OpeningLog opened(drive);
        ListingDupDialogFileSystem through(opened, drive);
        DupSearchRequest request{"c:", "/c", DupNameMatch::exactName("readme.txt"), each.count};
        const DupSearchResult result =
            SearchDuplicates({through, format, separators}, request, [] { return false; });
        EXPECT_EQ(result.rows.size(), each.rows) << each.count << " " << each.rootHolds;
        if (each.count <= 0 || each.rootHolds) {
            EXPECT_THAT(opened.opened(), ElementsAre("/c")) << each.count;
        }
    }
}

// The folder's name fits the search, but only files become rows; the one row is the file inside,
// whose location ends in the folder's name.
TEST_F(DupSearchTest, AFolderNamedLikeTheFileIsSearchedButNotListed) {
    memory.addFolder("/c/readme.txt");
    memory.addFile("/c/readme.txt/readme.txt", 1);

    const DupSearchResult result = search("readme.txt", 2);

    EXPECT_THAT(captions(result), ElementsAre("readme.txt @ c:\\readme.txt"));
    EXPECT_THAT(log.opened(), ElementsAre("/c", "/c/readme.txt"));
}

// The attributes play no part in the match: each of the three files makes a row.
TEST_F(DupSearchTest, HiddenSystemAndReadOnlyFilesAreListed) {
    memory.addFile("/c/a/setup.exe", 1, {.attributes = kArchive | kHidden});
    memory.addFile("/c/b/setup.exe", 1, {.attributes = kSystem});
    memory.addFile("/c/c/setup.exe", 1, {.attributes = kArchive | kReadOnly});

    EXPECT_THAT(captions(search("setup.exe", 3)),
                ElementsAre("setup.exe @ c:\\a", "setup.exe @ c:\\b", "setup.exe @ c:\\c"));
}

TEST_F(DupSearchTest, AFolderThatCannotBeReadIsSkippedAndTheSearchGoesOn) {
    memory.addFile("/c/locked/readme.txt", 1);
    memory.addFile("/c/locked/inner/readme.txt", 1);
    memory.addFile("/c/open/readme.txt", 1);
    memory.setUnreadable("/c/locked");

    // Three copies are asked for and one can be reached, so the count does not end the search
    // early and it must go past the locked folder to the open one.
    const DupSearchResult result = search("readme.txt", 3);

    EXPECT_THAT(captions(result), ElementsAre("readme.txt @ c:\\open"));
    // The locked folder is logged because its opening was tried; its subfolder is missing because
    // its name could not be listed.
    EXPECT_THAT(log.opened(), ElementsAre("/c", "/c/locked", "/c/open"));
}

TEST_F(DupSearchTest, AnUnreadableOrUnknownRootGivesNoRows) {
    memory.addFile("/c/readme.txt", 1);
    memory.setUnreadable("/c");
    EXPECT_THAT(search("readme.txt", 2).rows, IsEmpty());

    DupSearchRequest noVolume{"q:", "", DupNameMatch::exactName("readme.txt"), 2};
    const DupSearchResult result =
        SearchDuplicates({files, format, separators}, noVolume, [] { return false; });
    EXPECT_THAT(result.rows, IsEmpty());
    EXPECT_EQ(result.foldersOpened, 0);
}

// Read as a wildcard, "a*b.txt" would also find aXb.txt and a?b.txt; compared only as a beginning,
// it would find A*B.TXT.bak. There is no stop count, so a wrong extra match would show up as a
// row.
TEST_F(DupSearchTest, TheExactNameIsMatchedLiterally) {
    memory.addFile("/c/a*b.txt", 1);
    memory.addFile("/c/aXb.txt", 1);
    memory.addFile("/c/a?b.txt", 1);
    memory.addFile("/c/A*B.TXT.bak", 1);

    EXPECT_THAT(captions(search("a*b.txt", std::nullopt)), ElementsAre("a*b.txt @ c:\\"));
    EXPECT_THAT(captions(search("a?b.txt", std::nullopt)), ElementsAre("a?b.txt @ c:\\"));
}

// What follows the stem must be nothing or start with a dot, so "readme.", "readme.tar.gz" and the
// bare "README" fit, while "readmex.txt" and "readme_txt" do not. The folder readme.d fits the
// pattern but is no file.
TEST_F(DupSearchTest, TheAnyExtensionPatternListsTheStemWithAnyExtensionOrNone) {
    for (const char* name : {"readme.txt", "README", "ReadMe.md", "readme.tar.gz", "readme.",
                             "readmex.txt", "xreadme.txt", "readme_txt"}) {
        memory.addFile("/c/" + std::string(name), 1);
    }
    memory.addFolder("/c/readme.d");

    EXPECT_THAT(captions(search("readme.*", std::nullopt, true)),
                ElementsAre("readme.txt @ c:\\", "readme @ c:\\", "readme.md @ c:\\",
                            "readme.tar.gz @ c:\\", "readme. @ c:\\"));
}

// Only ASCII letters change case in the shown texts; the two bytes that are not UTF-8 pass through
// as they are. The location "c:\we\ird" reads like two levels but is one folder, which only the
// real path tells.
TEST_F(DupSearchTest, NamesHoldingABackslashOrInvalidUtf8KeepTheirBytes) {
    const std::string odd = "we\\ird";
    const std::string invalid = "\xff\xfe";
    memory.addFile("/c/" + odd + "/Read\\Me.txt", 1);
    memory.addFile("/c/" + invalid + "/READ\\ME.TXT", 1);

    const DupSearchResult result = search("read\\me.txt", 2);

    EXPECT_THAT(captions(result),
                ElementsAre("read\\me.txt @ c:\\we\\ird", "read\\me.txt @ c:\\" + invalid));
    EXPECT_THAT(realPaths(result),
                ElementsAre("/c/" + odd + "/Read\\Me.txt", "/c/" + invalid + "/READ\\ME.TXT"));
}

TEST_F(DupSearchTest, ARootTextWithItsBackslashShowsTheSameLocations) {
    memory.addFile("/c/readme.txt", 1);
    memory.addFile("/c/docs/readme.txt", 1);
    // The root text differs from the usual "c:" in case and in its final backslash; the locations
    // must come out in lower case and without a doubled separator.
    DupSearchRequest request{"C:\\", "/c", DupNameMatch::exactName("readme.txt"), 2};
    const DupSearchResult result =
        SearchDuplicates({files, format, separators}, request, [] { return false; });
    EXPECT_THAT(captions(result), ElementsAre("readme.txt @ c:\\", "readme.txt @ c:\\docs"));
}

// The root's copy is row one, so the second row can only come from the bottom of the chain, 3,000
// levels down.
TEST_F(DupSearchTest, AChainThousandsOfFoldersDeepIsSearchedToItsEnd) {
    std::string path = "/c";
    for (int level = 0; level < 3000; ++level)
        path += "/d";
    memory.addFile(path + "/deep.txt", 7);
    memory.addFile("/c/deep.txt", 7);

    const DupSearchResult result = search("deep.txt", 2);

    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[1].file.nativePath(), path + "/deep.txt");
    // "c:" is 2 characters and each level adds the 2 of "\d", which makes 6,002.
    EXPECT_EQ(result.rows[1].location.size(), 2 + 3000 * 2u);
}

TEST_F(DupSearchTest, ACutSearchEndsAfterTheEntryInHand) {
    for (int folder = 0; folder < 50; ++folder)
        memory.addFile("/c/f" + std::to_string(folder) + "/x.txt", 1);
    // Atomic because the search on four threads may ask from several of them at once.
    std::atomic<int> asked = 0;
    DupSearchRequest request{"c:", "/c", DupNameMatch::exactName("x.txt"), std::nullopt};
    for (unsigned threads : {1u, 4u}) {
        // Without the reset the second round would start above 20 and be cut at its first
        // question.
        asked = 0;
        const DupSearchResult result = SearchDuplicates(
            {files, format, separators}, request, [&asked] { return ++asked > 20; }, threads);
        EXPECT_TRUE(result.cut) << threads;
        // There are 51 folders with the root. The callback says stop from its 21st call on, so a
        // search that asked too seldom would open too many.
        EXPECT_LT(result.foldersOpened, 50) << threads;
    }
}

// A random tree, searched on one thread and on several: the same rows in the same order, and
// the same folders opened.
TEST_F(DupSearchTest, SeveralThreadsFindTheRowsOfOneInItsOrder) {
    // The fixed seed repeats the same tree from run to run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    std::vector<std::string> folders{"/c"};
    const char* names[] = {"readme.txt", "README.TXT", "readme", "ReadMe.md", "other.txt"};
    for (int step = 0; step < 3000; ++step) {
        // A reference into the vector that push_back below may reallocate. The new path is built
        // before the push, and parent must not be used after it.
        const std::string& parent = folders[random() % folders.size()];
        if (random() % 3 == 0) {
            folders.push_back(parent + "/d" + std::to_string(step));
            memory.addFolder(folders.back());
        } else {
            memory.addFile(parent + "/" + std::to_string(step % 7) + names[random() % 5], 1,
                           {.modified = static_cast<std::int64_t>(random() % 100000000)});
        }
        // Index 0 is left out so that the root stays readable. With only the root in the vector
        // the divisor would be 0, hence the size test.
        if (step % 97 == 0 && folders.size() > 1)
            memory.setUnreadable(folders[1 + random() % (folders.size() - 1)]);
    }
    for (const bool anyExtension : {false, true}) {
        // The digit comes from step % 7, so about one file in seven starts with 3. The exact name
        // then fits two of the five names, and the pattern fits four.
        const std::string name = anyExtension ? "3readme.*" : "3readme.txt";
        const DupSearchResult one = search(name, std::nullopt, anyExtension, 1);
        // Without enough rows the comparisons below would prove little about order.
        ASSERT_GT(one.rows.size(), 10u);
        for (unsigned threads : {2u, 8u}) {
            const DupSearchResult several = search(name, std::nullopt, anyExtension, threads);
            EXPECT_EQ(captions(several), captions(one)) << threads;
            EXPECT_EQ(realPaths(several), realPaths(one)) << threads;
            // With no stop count the set of folders to open does not depend on the number of
            // threads.
            EXPECT_EQ(several.foldersOpened, one.foldersOpened) << threads;
        }
    }
}

}  // namespace
}  // namespace vorlent

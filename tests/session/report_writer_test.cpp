#include "session/report/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/session/memory_report_files.h"

namespace vorlent {
namespace {

const std::string kFile = "/reports/drive.txt";

// A node named by the caption the folder view shows for it (the report writes a node by its
// name when it is given no captions), with its children in the view's order.
std::unique_ptr<FolderNode> node(std::string caption,
                                 std::vector<std::unique_ptr<FolderNode>> children = {}) {
    auto made = std::make_unique<FolderNode>();
    made->record.FolderName = std::move(caption);
    for (auto& child : children)
        made->addChild(std::move(child));
    return made;
}

template <typename... Children>
std::vector<std::unique_ptr<FolderNode>> nodes(Children... children) {
    // An initializer list would have to copy its elements, which unique_ptr forbids. The fold over
    // the comma operator pushes the arguments from left to right, so the children keep the order
    // in which they are written.
    std::vector<std::unique_ptr<FolderNode>> list;
    (list.push_back(std::move(children)), ...);
    return list;
}

// Drive C with windows (system below it) and dos.
std::unique_ptr<FolderNode> driveC() {
    return node("C:\\ - 512.3 mb", nodes(node("windows - 40.1 mb", nodes(node("system - 20.3 mb"))),
                                         node("dos - 1.2 mb")));
}
const std::string kDriveCLines =
    "C:\\ - 512.3 mb\r\n"
    "\twindows - 40.1 mb\r\n"
    "\t\tsystem - 20.3 mb\r\n"
    "\tdos - 1.2 mb\r\n";

// A row holds the name, the finished size text and the folder. The writer joins folder and name
// with a backslash, so "C:" and "autoexec.bat" give C:\autoexec.bat.
const std::vector<TopTenRow> kDriveCRows = {
    {"COMMAND.COM", "1.2 mb", "C:\\DOS"},
    {"autoexec.bat", "300 b", "C:"},
};
const std::string kDriveCTopTwenty =
    "Top 20 - Largest Files on c:\r\n"
    "\r\n"
    "      1.2 mb - C:\\DOS\\COMMAND.COM\r\n"
    "       300 b - C:\\autoexec.bat\r\n";

// Puts 0x1A at the given positions, each of which must be below the length. In a file of 300 bytes
// the last 128 begin at 172: a mark at 172 is the first that can cut the file, one at 171 the last
// that cannot.
std::string withMark(std::size_t length, std::vector<std::size_t> marks) {
    std::string bytes(length, 'a');
    for (std::size_t mark : marks)
        bytes[mark] = '\x1a';
    return bytes;
}

// Every line ends in CR LF, the last one included; there is no CR or LF elsewhere.
bool linesEndInCrLf(const std::string& bytes) {
    // Both directions are checked, so a lone CR, a lone LF, a CR as the last byte and an LF as the
    // first byte each fail. An empty file counts as correct, which the case of a tree without
    // nodes needs.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return bytes.empty() || bytes.ends_with("\r\n");
}

struct WriterCase {
    const char* name;
    ReportSections sections;
    // A function instead of a tree, because gtest copies the cases and a unique_ptr cannot be
    // copied. An empty function stands for a tree without nodes.
    std::function<std::unique_ptr<FolderNode>()> tree;
    std::vector<TopTenRow> rows;
    char letter;
    std::optional<std::string> existing;  // the file's bytes before the report
    int times;                            // reports written one after the other
    std::string expected;
    bool checkLines = true;  // false where the file kept bytes of its own
};

class ReportWriter : public testing::TestWithParam<WriterCase> {};

TEST_P(ReportWriter, WritesTheFileByteForByte) {
    const WriterCase& c = GetParam();
    MemoryReportFiles files;
    // No value means no file, which is different from an empty file: the top twenty starts with an
    // empty line in an existing file, even one without bytes, but not in a new one.
    if (c.existing)
        files.files[kFile] = *c.existing;
    const std::unique_ptr<FolderNode> tree = c.tree ? c.tree() : nullptr;
    // The rounds share one store, so the second report meets the file left by the first: the top
    // twenty alone is added to it, while a report with the tree starts the file over.
    for (int time = 0; time < c.times; ++time) {
        EXPECT_EQ(writeReport(files, kFile, c.sections, {tree.get(), c.rows, c.letter}),
                  std::nullopt);
    }
    // Checked first because operator[] would create a missing entry and make a file that was never
    // written look like an empty one.
    ASSERT_TRUE(files.files.contains(kFile));
    EXPECT_EQ(files.files[kFile], c.expected);
    if (c.checkLines) {
        EXPECT_TRUE(linesEndInCrLf(files.files[kFile]));
    }
    EXPECT_EQ(files.openFiles, 0);
}

const ReportSections kFolders{true, false};
const ReportSections kTopTwenty{false, true};
const ReportSections kBoth{true, true};

// An empty line goes before the top twenty whenever the file exists by then, so after a tree
// without nodes the file still starts with CR LF. Size texts are padded to twelve characters and
// longer ones are not cut: "1234567.8 g" has eleven and gets one space, "123456789.0 gb" has
// fourteen and gets none. The padding counts characters, not bytes: the separator \xd9\xab takes
// two bytes, yet its size text has six characters and gets six spaces.
INSTANTIATE_TEST_SUITE_P(
    Sections, ReportWriter,
    testing::Values(
        WriterCase{"FolderTreeAlone", kFolders, driveC, kDriveCRows, 'c', {}, 1, kDriveCLines},
        WriterCase{"TopTwentyAloneInANewFile",
                   kTopTwenty,
                   driveC,
                   kDriveCRows,
                   'c',
                   {},
                   1,
                   kDriveCTopTwenty},
        WriterCase{"BothSections",
                   kBoth,
                   driveC,
                   kDriveCRows,
                   'c',
                   {},
                   1,
                   kDriveCLines + "\r\n" + kDriveCTopTwenty},
        WriterCase{"BothSectionsReplaceAnExistingFile", kBoth, driveC, kDriveCRows, 'c',
                   std::string(5000, 'x') + "\r\n", 1, kDriveCLines + "\r\n" + kDriveCTopTwenty},
        WriterCase{"FolderTreeReplacesAnExistingFile",
                   kFolders,
                   driveC,
                   {},
                   'c',
                   "an older and much longer report\r\n" + std::string(300, '\x1a'),
                   1,
                   kDriveCLines},
        WriterCase{"TopTwentyIsAppendedToAnExistingFile", kTopTwenty, driveC, kDriveCRows, 'c',
                   std::string("notes\r\n"), 1, "notes\r\n\r\n" + kDriveCTopTwenty},
        WriterCase{"TopTwentyTwiceGivesTwoSections",
                   kTopTwenty,
                   driveC,
                   kDriveCRows,
                   'c',
                   {},
                   2,
                   kDriveCTopTwenty + "\r\n" + kDriveCTopTwenty},
        WriterCase{"BothTwiceReplaceTheFirstReport",
                   kBoth,
                   driveC,
                   kDriveCRows,
                   'c',
                   {},
                   2,
                   kDriveCLines + "\r\n" + kDriveCTopTwenty},
        WriterCase{"HeaderNamesTheDriveInLowerCase",
                   kTopTwenty,
                   nullptr,
                   {},
                   'D',
                   {},
                   1,
                   "Top 20 - Largest Files on d:\r\n\r\n"},
        WriterCase{"AnEmptyTopTwentyIsTheHeaderAndAnEmptyLine",
                   kTopTwenty,
                   driveC,
                   {},
                   'e',
                   {},
                   1,
                   "Top 20 - Largest Files on e:\r\n\r\n"},
        WriterCase{"ATreeWithoutNodesGivesAnEmptyFile", kFolders, nullptr, {}, 'c', {}, 1, ""},
        WriterCase{"ATreeWithoutNodesAndTheTopTwenty",
                   kBoth,
                   nullptr,
                   kDriveCRows,
                   'c',
                   {},
                   1,
                   "\r\n" + kDriveCTopTwenty},
        WriterCase{"ADriveThatWasNotReadyIsOneLine",
                   kBoth,
                   [] { return node("C:\\ - Drive not ready"); },
                   {},
                   'c',
                   {},
                   1,
                   "C:\\ - Drive not ready\r\n\r\nTop 20 - Largest Files on c:\r\n\r\n"},
        WriterCase{"DeepBranchesOneTabPerLevelChildrenInTheirOrder",
                   kFolders,
                   [] {
                       // The children stand as b, a, c, so a writer that sorted by name would
                       // fail. After b11 at three tabs the next line, b2, goes back to two, and a
                       // to one.
                       return node(
                           "D:\\ - 9 kb",
                           nodes(
                               node("b - 5 kb", nodes(node("b1 - 3 kb", nodes(node("b11 - 2 kb"))),
                                                      node("b2 - 1 kb"))),
                               node("a - 4 kb", nodes(node("a1 - 4 kb"))), node("c - 0 b")));
                   },
                   {},
                   'd',
                   {},
                   1,
                   "D:\\ - 9 kb\r\n\tb - 5 kb\r\n\t\tb1 - 3 kb\r\n\t\t\tb11 - 2 kb\r\n"
                   "\t\tb2 - 1 kb\r\n\ta - 4 kb\r\n\t\ta1 - 4 kb\r\n\tc - 0 b\r\n"},
        WriterCase{"SizeTextsOfTwelveAndThirteenCharactersStandWhole",
                   kTopTwenty,
                   nullptr,
                   {{"big", "12345678.9 g", "C:"},
                    {"bigger", "123456789.0 gb", "C:\\x"},
                    {"eleven", "1234567.8 g", "C:"},
                    {"one", "0", "C:"}},
                   'c',
                   {},
                   1,
                   "Top 20 - Largest Files on c:\r\n\r\n"
                   "12345678.9 g - C:\\big\r\n"
                   "123456789.0 gb - C:\\x\\bigger\r\n"
                   " 1234567.8 g - C:\\eleven\r\n"
                   "           0 - C:\\one\r\n"},
        WriterCase{"ASeparatorOfSeveralBytesIsOneCharacter",
                   kTopTwenty,
                   nullptr,
                   {{"f",
                     "1\xd9\xab"
                     "5 mb",
                     "C:"}},
                   'c',
                   {},
                   1,
                   "Top 20 - Largest Files on c:\r\n\r\n"
                   "      1\xd9\xab"
                   "5 mb - C:\\f\r\n"},
        WriterCase{
            "NamesAndPathsAreTheirBytes",
            kBoth,
            [] {
                // Names pass through as they are: \xe9 followed by a space is not valid UTF-8 and
                // is kept, and a backslash or tab inside a name is neither escaped nor replaced,
                // even where it looks like a further folder in the path.
                return node("C:\\ - 3 b", nodes(node("caf\xe9 - 2 b", nodes(node("a\\b - 1 b"))),
                                                node("tab\there - 1 b")));
            },
            {{"\xff\xfe.bin", "2 b", "C:\\caf\xe9"}, {"x\\y\tz", "1 b", "C:\\caf\xe9\\a\\b"}},
            'c',
            {},
            1,
            "C:\\ - 3 b\r\n\tcaf\xe9 - 2 b\r\n\t\ta\\b - 1 b\r\n\ttab\there - 1 b\r\n"
            "\r\nTop 20 - Largest Files on c:\r\n\r\n"
            "         2 b - C:\\caf\xe9\\\xff\xfe.bin\r\n"
            "         1 b - C:\\caf\xe9\\a\\b\\x\\y\tz\r\n"},
        // The end-of-file mark: the file is cut at the first 0x1A among its last 128 bytes.
        WriterCase{"AMarkInTheLast128BytesIsCutOff",
                   kTopTwenty,
                   nullptr,
                   {},
                   'c',
                   withMark(300, {250, 290}),
                   1,
                   withMark(300, {}).substr(0, 250) + "\r\nTop 20 - Largest Files on c:\r\n\r\n",
                   false},
        WriterCase{"TheFirstMarkOfTheLast128BytesCounts",
                   kTopTwenty,
                   nullptr,
                   {},
                   'c',
                   withMark(300, {100, 172, 299}),
                   1,
                   withMark(300, {100}).substr(0, 172) + "\r\nTop 20 - Largest Files on c:\r\n\r\n",
                   false},
        WriterCase{"AMarkBeforeTheLast128BytesIsLeftAlone",
                   kTopTwenty,
                   nullptr,
                   {},
                   'c',
                   withMark(300, {171}),
                   1,
                   withMark(300, {171}) + "\r\nTop 20 - Largest Files on c:\r\n\r\n",
                   false},
        WriterCase{"AFileShorterThan128BytesIsSearchedWhole",
                   kTopTwenty,
                   nullptr,
                   {},
                   'c',
                   withMark(40, {0, 20}),
                   1,
                   "\r\nTop 20 - Largest Files on c:\r\n\r\n"},
        WriterCase{"AShortFileWithoutAMarkKeepsEveryByte",
                   kTopTwenty,
                   nullptr,
                   {},
                   'c',
                   std::string("abc"),
                   1,
                   "abc\r\nTop 20 - Largest Files on c:\r\n\r\n",
                   false},
        WriterCase{"AnEmptyExistingFileGetsTheEmptyLineFirst",
                   kTopTwenty,
                   nullptr,
                   {},
                   'c',
                   std::string(),
                   1,
                   "\r\nTop 20 - Largest Files on c:\r\n\r\n"},
        WriterCase{"NoSectionTickedWritesNothing", ReportSections{}, driveC, kDriveCRows, 'c',
                   std::string("kept"), 1, "kept", false}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// The parameterized tests run under the suite name Sections/ReportWriter, so the plain tests here
// do not clash with the fixture of the same name.
TEST(ReportWriter, NothingTickedCreatesNoFile) {
    MemoryReportFiles files;
    EXPECT_EQ(writeReport(files, kFile, {}, {}), std::nullopt);
    EXPECT_TRUE(files.files.empty());
}

TEST(ReportWriter, ALargeTreeIsWrittenInPiecesAndWhole) {
    // Wider than one buffer: the lines reach the file in several writes, none of them lost.
    // Every line ends in the caption it is given.
    auto root = node("C:\\");
    std::string expected = "C:\\ - 1 kb\r\n";
    for (int i = 0; i < 20000; ++i) {
        FolderNode& child = root->addChild(node("folder" + std::to_string(i)));
        child.addChild(node("inner"));
        expected += "\tfolder" + std::to_string(i) + " - 1 kb\r\n\t\tinner - 1 kb\r\n";
    }
    MemoryReportFiles files;
    const FolderCaptions captions = [](std::string& line, const FolderNode& folder) {
        line += folder.record.FolderName + " - 1 kb";
    };
    EXPECT_EQ(writeFolderTreeSection(files, kFile, root.get(), captions), std::nullopt);
    EXPECT_EQ(files.files[kFile], expected);
    EXPECT_GT(files.writes, 1);
}

TEST(ReportWriter, AChainTenThousandLevelsDeepIsWritten) {
    auto root = node("C:\\ - 1 b");
    FolderNode* deepest = root.get();
    for (int level = 0; level < 10000; ++level)
        deepest = &deepest->addChild(node("d - 1 b"));
    MemoryReportFiles files;
    EXPECT_EQ(writeFolderTreeSection(files, kFile, root.get(), {}), std::nullopt);
    const std::string& bytes = files.files[kFile];
    EXPECT_TRUE(bytes.ends_with("\n" + std::string(10000, '\t') + "d - 1 b\r\n"));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 10001);
}

// A file that is not a regular file (a fifo, a terminal) gets what it is given through one
// open: nothing is read back or cut, and the Top 20 list alone starts at the reader's next
// byte. A regular file is closed after the tree and opened again.
TEST(ReportWriter, AStreamGetsEverySectionThroughOneOpen) {
    struct Case {
        const char* name;
        ReportSections sections;
        std::string expected;
    };
    const std::string gotBefore = "got before\x1a\r\n";
    for (const Case& c : {Case{"both", kBoth, kDriveCLines + "\r\n" + kDriveCTopTwenty},
                          Case{"folder tree", kFolders, kDriveCLines},
                          Case{"Top 20", kTopTwenty, kDriveCTopTwenty}}) {
        SCOPED_TRACE(c.name);
        MemoryReportFiles files;
        files.streams.insert(kFile);
        files.files[kFile] = gotBefore;
        const std::unique_ptr<FolderNode> tree = driveC();
        EXPECT_EQ(writeReport(files, kFile, c.sections, {tree.get(), kDriveCRows, 'c'}),
                  std::nullopt);
        EXPECT_EQ(files.files[kFile], gotBefore + c.expected);
        EXPECT_EQ(files.opens, 1);
        EXPECT_EQ(files.openFiles, 0);
    }

    MemoryReportFiles regular;
    const std::unique_ptr<FolderNode> tree = driveC();
    EXPECT_EQ(writeReport(regular, kFile, kBoth, {tree.get(), kDriveCRows, 'c'}), std::nullopt);
    EXPECT_EQ(regular.opens, 2);
}

// Failures: each one ends the report with its message, and what was written before stays.

TEST(ReportWriter, TheSystemsErrorsHaveTheirMessages) {
    // Several errors share a message. One without a wording of its own falls back to its number:
    // on Linux EIO is 5 and EBUSY is 16.
    const std::vector<std::pair<int, std::string>> messages = {
        {ENOENT, "File not found"},
        {ENAMETOOLONG, "Invalid filename"},
        {EINVAL, "Invalid filename"},
        {ENOTDIR, "Invalid filename"},
        {EISDIR, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},
        {EIO, "I/O error 5"},
        {EBUSY, "I/O error 16"},
    };
    for (const auto& [error, message] : messages)
        EXPECT_EQ(fileErrorMessage(error), message) << error;
}

struct FailureCase {
    const char* name;
    ReportSections sections;
    // Sets the faults on the store after the existing file is in place and before the report
    // starts.
    std::function<void(MemoryReportFiles&)> arrange;
    std::optional<std::string> existing;
    std::string message;
    std::optional<std::string> kept;  // the file's bytes afterwards; none: no file
};

class ReportWriterFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ReportWriterFailure, EndsWithItsMessageAndKeepsWhatWasWritten) {
    const FailureCase& c = GetParam();
    MemoryReportFiles files;
    if (c.existing)
        files.files[kFile] = *c.existing;
    c.arrange(files);
    const std::unique_ptr<FolderNode> tree = driveC();
    const std::optional<ReportError> error =
        writeReport(files, kFile, c.sections, {tree.get(), kDriveCRows, 'c'});
    // This has to be an ASSERT, which ends the test: the next line reads through the optional, and
    // that is undefined when it is empty.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, c.message);
    if (c.kept) {
        ASSERT_TRUE(files.files.contains(kFile));
        EXPECT_EQ(files.files[kFile], *c.kept);
    } else {
        EXPECT_FALSE(files.files.contains(kFile));
    }
    // A failed report has to close its file too, also where the failure comes from a read, a cut
    // or the close itself.
    EXPECT_EQ(files.openFiles, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReportWriterFailure,
    testing::Values(
        FailureCase{"FolderTreeCannotBeCreated",
                    kBoth,
                    [](MemoryReportFiles& f) { f.createError = EACCES; },
                    {},
                    "Cannot create file " + kFile,
                    {}},
        FailureCase{"FolderTreeOverAFolder",
                    kBoth,
                    [](MemoryReportFiles& f) { f.folders.insert(kFile); },
                    {},
                    "Cannot create file " + kFile,
                    {}},
        FailureCase{"FolderTreeOnAFullVolume",
                    kBoth,
                    [](MemoryReportFiles& f) { f.freeBytes = 30; },
                    {},
                    "Stream write error",
                    kDriveCLines.substr(0, 30)},
        FailureCase{"FolderTreeWriteFails", kFolders,
                    [](MemoryReportFiles& f) { f.failingWrite = 0; }, std::string("old"),
                    "Stream write error", std::string()},
        FailureCase{"FolderTreeDoesNotClose",
                    kBoth,
                    [](MemoryReportFiles& f) { f.closeError = EIO; },
                    {},
                    "Stream write error",
                    kDriveCLines},
        FailureCase{"TopTwentyCannotBeCreated",
                    kTopTwenty,
                    [](MemoryReportFiles& f) { f.createError = ENOENT; },
                    {},
                    "File not found",
                    {}},
        FailureCase{"TopTwentyOverAFolder",
                    kTopTwenty,
                    [](MemoryReportFiles& f) { f.folders.insert(kFile); },
                    {},
                    "Invalid filename",
                    {}},
        FailureCase{"TopTwentyCannotOpenTheExistingFile", kTopTwenty,
                    [](MemoryReportFiles& f) { f.openError = EACCES; }, std::string("old\r\n"),
                    "File access denied", std::string("old\r\n")},
        FailureCase{"TopTwentyCannotReadTheEnd", kTopTwenty,
                    [](MemoryReportFiles& f) { f.readError = EIO; }, std::string("old\x1a"),
                    "I/O error 5", std::string("old\x1a")},
        FailureCase{"TopTwentyCannotCut", kTopTwenty,
                    [](MemoryReportFiles& f) { f.truncateError = EPERM; }, std::string("old\x1a"),
                    "File access denied", std::string("old\x1a")},
        FailureCase{"TopTwentyAfterTheTreeOnAFullVolume",
                    kBoth,
                    [](MemoryReportFiles& f) { f.freeBytes = kDriveCLines.size() + 10; },
                    {},
                    "Disk full",
                    kDriveCLines + "\r\nTop 20 -"},
        FailureCase{"TopTwentyWriteFailsAfterTheTree",
                    kBoth,
                    [](MemoryReportFiles& f) {
                        f.failingWrite = 1;
                        f.writeError = ENOSPC;
                    },
                    {},
                    "Disk full",
                    kDriveCLines},
        FailureCase{"TopTwentyWriteFailsWithAnotherError", kTopTwenty,
                    [](MemoryReportFiles& f) {
                        f.failingWrite = 0;
                        f.writeError = EIO;
                    },
                    std::string("old"), "I/O error 5", std::string("old")},
        FailureCase{"TopTwentyDoesNotClose",
                    kTopTwenty,
                    [](MemoryReportFiles& f) { f.closeError = EDQUOT; },
                    {},
                    "Disk full",
                    kDriveCTopTwenty},
        // Both sections into a stream, through its one open: each failure is named as in the
        // section it happens in.
        FailureCase{"StreamCannotBeOpened",
                    kBoth,
                    [](MemoryReportFiles& f) {
                        f.streams.insert(kFile);
                        f.createError = ENXIO;
                    },
                    {},
                    "Cannot create file " + kFile,
                    {}},
        FailureCase{"StreamWriteFailsInTheTree",
                    kBoth,
                    [](MemoryReportFiles& f) {
                        f.streams.insert(kFile);
                        f.failingWrite = 0;
                        f.writeError = EPIPE;
                    },
                    {},
                    "Stream write error",
                    std::string()},
        FailureCase{"StreamWriteFailsInTheTopTwenty",
                    kBoth,
                    [](MemoryReportFiles& f) {
                        f.streams.insert(kFile);
                        f.failingWrite = 1;
                        f.writeError = EPIPE;
                    },
                    {},
                    "I/O error 32",
                    kDriveCLines},
        FailureCase{"StreamDoesNotClose",
                    kBoth,
                    [](MemoryReportFiles& f) {
                        f.streams.insert(kFile);
                        f.closeError = EIO;
                    },
                    {},
                    "I/O error 5",
                    kDriveCLines + "\r\n" + kDriveCTopTwenty},
        FailureCase{"TopTwentyAloneCannotOpenTheStream",
                    kTopTwenty,
                    [](MemoryReportFiles& f) {
                        f.streams.insert(kFile);
                        f.openError = ENXIO;
                    },
                    {},
                    "I/O error 6",
                    {}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlent

// The reader of export files: what other writers put in (escapes, gdu's and ncdu's ways with
// hard links, excluded folders, devices), and every bad input ending in its message at the
// byte where it lies, never in a crash and never in half a tree.

#include "engine/export/export_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlent {
namespace {

// Seven bytes at a time by default, so that every piece also crosses a buffer's end; the whole
// text at once is the way the common info objects are read straight from the buffer.
constexpr std::size_t kWhole = SIZE_MAX;

ExportReadResult readText(const std::string& text, ExportReadLimits limits = {},
                          std::size_t piece = 7) {
    std::size_t at = 0;
    return readExport(
        [&](char* buffer, std::size_t size) -> long {
            const std::size_t n = std::min({size, text.size() - at, piece});
            text.copy(buffer, n, at);
            at += n;
            return static_cast<long>(n);
        },
        limits);
}

const std::string kHead = R"([1,2,{"progname":"test"},)";

// The export with that root folder array.
std::string withRoot(const std::string& root) {
    return kHead + root + "]";
}

const ExportEntry& entryAt(const ExportTree& tree, std::size_t index) {
    return tree.root().entries.at(index);
}

TEST(ExportReader, DecodesEscapesAndKeepsRawBytes) {
    const ExportReadResult read = readText(
        withRoot(R"([{"name":"/srv"},{"name":"a\"b\\c\n\t\u00e9"},{"name":"\ud83e\udde1"},)"
                 "{\"name\":\"raw\xff\xfe\"},"
                 R"({"name":"py\udcff"}])"));
    ASSERT_TRUE(read.tree) << read.message();
    EXPECT_EQ(read.tree->name(entryAt(*read.tree, 0)), "a\"b\\c\n\t\xc3\xa9");
    EXPECT_EQ(read.tree->name(entryAt(*read.tree, 1)), "\xf0\x9f\xa7\xa1");  // the emoji's 4 bytes
    EXPECT_EQ(read.tree->name(entryAt(*read.tree, 2)), "raw\xff\xfe");
    // A lone low half from 0xdc80 is the byte that could not be decoded.
    EXPECT_EQ(read.tree->name(entryAt(*read.tree, 3)), "py\xff");
}

TEST(ExportReader, ReadsSizesLinksDevicesAndFoldersNotListed) {
    const ExportReadResult read = readText(
        R"([1,0,{"progname":"ncdu","extra":[{"x":[1,2.5e3,null,true]}]},)"
        R"([{"name":"/srv","asize":4096,"dev":7,"mode":16877,"unknown":{"a":[]}},)"
        R"({"name":"f","asize":10,"dsize":4096,"ino":5,"hlnkc":true,"nlink":3,"mtime":-5},)"
        R"({"name":"other","dev":8,"asize":1},)"
        R"([{"name":"mnt","dev":44,"excluded":"othfs"}],)"
        R"([{"name":"locked","read_error":true}],)"
        R"([{"name":"sub","asize":4096},{"name":"g","asize":2}],)"
        R"({"name":"fifo","notreg":true}]])");
    ASSERT_TRUE(read.tree) << read.message();
    const ExportTree& tree = *read.tree;
    EXPECT_EQ(tree.rootName, "/srv");
    EXPECT_EQ(tree.files, 4);
    ASSERT_EQ(tree.root().entries.size(), 6u);
    const ExportEntry& linked = entryAt(tree, 0);
    EXPECT_EQ(linked.size, 10);
    const ExportIdentity identity = tree.identity(tree.root(), linked);
    EXPECT_EQ(identity.inode, 5u);
    EXPECT_EQ(identity.linkCount, 3u);
    EXPECT_EQ(identity.device, 7u);  // the folder's
    EXPECT_EQ(tree.modified(linked), -5);
    EXPECT_EQ(tree.identity(tree.root(), entryAt(tree, 1)).device, 8u);
    EXPECT_TRUE(tree.folders[entryAt(tree, 2).folder - 1].unreadable);
    EXPECT_TRUE(tree.folders[entryAt(tree, 3).folder - 1].unreadable);
    const ExportFolder& sub = tree.folders[entryAt(tree, 4).folder - 1];
    EXPECT_FALSE(sub.unreadable);
    ASSERT_EQ(sub.entries.size(), 1u);
    EXPECT_EQ(sub.entries[0].size, 2);
    EXPECT_EQ(tree.identity(sub, sub.entries[0]).device, 7u);
    EXPECT_TRUE(entryAt(tree, 5).notRegular);
}

TEST(ExportReader, GduMarksOnlyTheLaterNamesOfAFileWithSeveralLinks) {
    // gdu writes the first name plain and the later ones with ino and hlnkc, without nlink:
    // the bytes are the first name's. ncdu marks every name, with nlink.
    const ExportReadResult gdu =
        readText(R"([1,2,{"progname":"gdu"},[{"name":"/srv"},{"name":"a","asize":5},)"
                 R"({"name":"b","asize":5,"ino":9,"hlnkc":true}]])");
    ASSERT_TRUE(gdu.tree) << gdu.message();
    EXPECT_EQ(entryAt(*gdu.tree, 0).size, 5);
    EXPECT_EQ(entryAt(*gdu.tree, 1).size, 0);
    EXPECT_EQ(gdu.tree->identity(gdu.tree->root(), entryAt(*gdu.tree, 1)).linkCount, 1u);

    const ExportReadResult other = readText(
        R"([1,1,{"progname":"ncdu"},[{"name":"/srv"},{"name":"b","asize":5,"ino":9,"hlnkc":true}]])");
    ASSERT_TRUE(other.tree) << other.message();
    EXPECT_EQ(entryAt(*other.tree, 0).size, 5);
    EXPECT_EQ(other.tree->identity(other.tree->root(), entryAt(*other.tree, 0)).linkCount, 2u);
}

struct BadInput {
    const char* what;
    std::string text;
    std::uint64_t offset;
    const char* message;
};

TEST(ExportReader, EveryBadInputEndsInItsMessageAtItsOffset) {
    const std::string root = R"([{"name":"/srv"})";  // 16 bytes
    const std::uint64_t body = kHead.size() + root.size();
    const std::vector<BadInput> cases = {
        {"empty file", "", 0, "expected the file's opening \"[\", found the end of the file"},
        {"not JSON", "hello", 0, "expected the file's opening \"[\", found \"h\""},
        {"major version 2", R"([2,0,{},[{"name":"/"}]])", 1,
         "the major version is 2; only version 1 can be read"},
        {"negative minor version", R"([1,-1,{},[{"name":"/"}]])", 3, "a negative minor version"},
        {"root not a folder", R"([1,2,{},{"name":"/"}])", 8,
         "the scanned root must be a folder (an array)"},
        {"cut off in a folder", kHead + root + ",{\"name\":\"a\"", body + 12,
         "expected \",\" or \"}\" in an info object, found the end of the file"},
        {"cut off in a string", kHead + root + ",{\"name\":\"ab", body + 12,
         "the file ends inside a string"},
        {"cut off after the tree", kHead + root + "]", body + 1,
         "expected the file's closing \"]\", found the end of the file"},
        {"more after the end", withRoot(root + "]") + " x", body + 3,
         "more after the end of the export"},
        {"size past 64 bits", withRoot(root + R"(,{"name":"a","asize":18446744073709551616}])"),
         body + 21, "a number larger than 64 bits hold"},
        {"size past signed 64 bits",
         withRoot(root + R"(,{"name":"a","asize":9223372036854775808}])"), body + 21,
         "asize is larger than 64-bit sizes hold"},
        {"negative size", withRoot(root + R"(,{"name":"a","asize":-1}])"), body + 21,
         "asize is negative"},
        {"fractional size", withRoot(root + R"(,{"name":"a","asize":1.5}])"), body + 21,
         "expected a whole number"},
        {"size with a leading zero", withRoot(root + R"(,{"name":"a","asize":012}])"), body + 21,
         "a number with a leading zero"},
        {"size as a string", withRoot(root + R"(,{"name":"a","asize":"1"}])"), body + 21,
         "expected a number, found \"\"\""},
        {"name with a slash", withRoot(root + R"(,{"name":"a/b"}])"), body + 9,
         "a name that holds \"/\""},
        {"name with a zero byte", withRoot(root + R"(,{"name":"a\u0000b"}])"), body + 9,
         "a name that holds a zero byte"},
        {"name dot", withRoot(root + R"(,{"name":"."}])"), body + 9,
         "the name \".\" is not an entry's"},
        {"name dot dot", withRoot(root + R"(,[{"name":".."}]])"), body + 10,
         "the name \"..\" is not an entry's"},
        {"empty name", withRoot(root + R"(,{"name":""}])"), body + 9, "an empty name"},
        {"no name", withRoot(root + R"(,{"asize":1}])"), body + 1, "an entry without a name"},
        {"name twice in an object", withRoot(root + R"(,{"name":"a","name":"b"}])"), body + 13,
         "the name is given twice"},
        {"same name twice in a folder",
         withRoot(R"([{"name":"/srv"},{"name":"a"},[{"name":"a"}]])"), kHead.size(),
         "the folder that begins here holds the name \"a\" twice"},
        {"raw control character", withRoot(root + ",{\"name\":\"a\nb\"}]"), body + 11,
         "a control character inside a string (it must be escaped)"},
        {"lone high surrogate", withRoot(root + R"(,{"name":"\ud83ex"}])"), body + 10,
         "a UTF-16 high surrogate without its low half"},
        {"lone low surrogate", withRoot(root + R"(,{"name":"\udc00"}])"), body + 10,
         "a UTF-16 low surrogate without its high half"},
        {"unknown escape", withRoot(root + R"(,{"name":"\q"}])"), body + 11,
         "an unknown escape in a string"},
        {"a number as an entry", withRoot(root + ",5]"), body + 1,
         "a folder holds only info objects and folders"},
        {"folder without info", withRoot(R"([{"name":"/srv"},[5]])"), body - root.size() + 18,
         "expected an info object, found \"5\""},
    };
    for (const BadInput& bad : cases) {
        for (const std::size_t piece : {std::size_t{7}, kWhole}) {
            const ExportReadResult read = readText(bad.text, {}, piece);
            EXPECT_FALSE(read.tree) << bad.what;
            ASSERT_TRUE(read.fault) << bad.what;
            EXPECT_EQ(read.fault->message, bad.message) << bad.what << ", piece " << piece;
            EXPECT_EQ(read.fault->offset, bad.offset) << bad.what << ", piece " << piece;
            EXPECT_EQ(read.message(),
                      "byte " + std::to_string(bad.offset) + ": " + std::string(bad.message))
                << bad.what;
        }
    }
}

// Everything the reader keeps of a tree, as text, to compare two readings.
std::string treeText(const ExportTree& tree) {
    std::string text = tree.rootName + " files " + std::to_string(tree.files) + "\n";
    for (const ExportFolder& folder : tree.folders) {
        text += "folder dev " + std::to_string(folder.device) + (folder.unreadable ? " u" : "") +
                (folder.mountPoint ? " m" : "") + "\n";
        for (const ExportEntry& entry : folder.entries) {
            const ExportIdentity identity = tree.identity(folder, entry);
            text += " " + std::string(tree.name(entry)) + " " + std::to_string(entry.folder) + " " +
                    std::to_string(entry.size) + " " + std::to_string(tree.allocated(entry)) + " " +
                    std::to_string(tree.modified(entry)) + " " + std::to_string(identity.device) +
                    " " + std::to_string(identity.inode) + " " +
                    std::to_string(identity.linkCount) + (entry.notRegular ? " n" : "") + "\n";
        }
    }
    return text;
}

TEST(ExportReader, ObjectsReadStraightFromTheBufferGiveTheTreeOfThePieceByPieceReading) {
    const std::vector<std::string> texts = {
        withRoot(R"([{"name":"/srv","dev":3},{"name":"a","asize":999999999999999999,)"
                 R"("dsize":4096,"mtime":1700000000},{"name":"b","asize":1000000000000000000},)"
                 R"({"name":"c","ino":12,"hlnkc":true,"nlink":2,"dev":4,"notreg":false},)"
                 R"({"name":"d","hlnkc":false,"read_error":true,"notreg":true,"asize":0},)"
                 R"({"name":"e" ,"asize": 5},{"name":"fA","mtime":-1},)"
                 R"({"name":"g","excluded":"pattern"},{"name":"h","x":[1]},)"
                 R"([{"name":"sub","read_error":false},{"name":"a","dsize":513}],)"
                 R"([{"name":"off","dev":9,"excluded":"othfs"}]])"),
        R"([1,2,{"progname":"gdu"},[{"name":"/g"},{"name":"x","ino":1,"hlnkc":true,"asize":7}]])",
    };
    for (const std::string& text : texts) {
        const ExportReadResult pieces = readText(text);
        const ExportReadResult whole = readText(text, {}, kWhole);
        ASSERT_TRUE(pieces.tree) << pieces.message();
        ASSERT_TRUE(whole.tree) << whole.message();
        EXPECT_EQ(treeText(*whole.tree), treeText(*pieces.tree));
    }
}

TEST(ExportReader, NestingMillionsDeepEndsInAMessageWithoutRecursion) {
    constexpr std::size_t kLevels = 2'000'000;
    std::string text = kHead;
    for (std::size_t level = 0; level < kLevels; ++level)
        text += R"([{"name":"d"},)";
    const ExportReadResult read = readText(text, {.deepestNesting = 100'000});
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->message, "folders nested more than 100000 deep");
    EXPECT_EQ(read.fault->offset, kHead.size() + 100'000 * std::string(R"([{"name":"d"},)").size());

    // Deep in a value passed over, too.
    const std::string skipped = R"([1,2,{"x":)" + std::string(kLevels, '[');
    const ExportReadResult deepValue = readText(skipped, {.deepestNesting = 1000});
    ASSERT_TRUE(deepValue.fault);
    EXPECT_EQ(deepValue.fault->message, "values nested more than 1000 deep");
}

TEST(ExportReader, AScanLargerThanTheMemoryAllowedEndsInAMessage) {
    std::string text = kHead + R"([{"name":"/srv"})";
    for (int file = 0; file < 100'000; ++file)
        text += ",{\"name\":\"f" + std::to_string(file) + "\",\"asize\":1}";
    text += "]]";
    EXPECT_TRUE(readText(text).tree);
    const ExportReadResult read = readText(text, {.mostMemory = 1 << 20});
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->message, "the scan in the file needs more memory than 1 MiB");
    EXPECT_GT(read.fault->offset, kHead.size());
}

TEST(ExportReader, AStringLongerThanAnyNameEndsInAMessage) {
    const std::string text =
        kHead + R"([{"name":"/srv"},{"name":")" + std::string(10 << 20, 'x') + "\"}]]";
    const ExportReadResult read = readText(text);
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->message, "a string longer than 65535 bytes");
    EXPECT_EQ(read.fault->offset, kHead.size() + 25);
}

TEST(ExportReader, AFileThatCannotBeOpenedSaysWhy) {
    const ExportReadResult read = readExportFile("/nonexistent/scan.json");
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.message(), "byte 0: cannot open the file: No such file or directory");
}

}  // namespace
}  // namespace vorlent

// The file types of a folder: the key of a name, the count of a folder listed anew on several
// threads against a count made here from the fixture, the rows by type from a table of type
// names, their order, and the job that runs the count on a thread of its own.

#include "session/types/file_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "session/types/file_types_job.h"
#include "session/types/type_count.h"
#include "session/types/type_key.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

// Type names from a table, as the shared MIME database would give them; every key not in it
// is unknown. Counts the questions.
class TableTypeNames final : public FileTypeNames {
public:
    TypeName typeOf(std::string_view key) override {
        asked.fetch_add(1);
        std::string lower(key);
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const auto found = kTable.find(lower);
        if (found == kTable.end())
            return {};
        const std::size_t dot = found->first.rfind('.');
        // The database matches the last part of "old.jpg" as its glob "*.jpg".
        const std::string suffix(
            dot == std::string::npos || found->first == "tar.gz" ? key : key.substr(dot + 1));
        return {found->second.first, found->second.second, suffix};
    }
    std::atomic<int> asked{0};

private:
    inline static const std::map<std::string, std::pair<std::string, std::string>> kTable = {
        {"jpg", {"image/jpeg", "JPEG image"}},
        {"jpeg", {"image/jpeg", "JPEG image"}},
        {"png", {"image/png", "PNG image"}},
        {"txt", {"text/plain", "plain text document"}},
        {"tar.gz", {"application/x-compressed-tar", "Tar archive (gzip-compressed)"}},
        {"gz", {"application/gzip", "Gzip archive"}},
        {"json", {"application/json", "JSON document"}},
    };
};

TEST(TypeKeyTest, ANameGivesTheKeyOfItsType) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"photo.jpg", "jpg"},
        {"PHOTO.JPG", "JPG"},         // case kept; the type names decide
        {"backup.tar.gz", "tar.gz"},  // two parts where the one before is short
        {"linux-6.1.tar.xz", "tar.xz"},
        {"my.holiday.photo.jpg", "jpg"},  // a long part before the last stays out
        {"v1.2.png", "2.png"},            // short: the type names look at it whole
        {"archive..gz", "gz"},            // an empty part joins nothing
        {".bashrc", ""},                  // a hidden name has no extension
        {"..hidden", ""},
        {".config.json", "json"},
        {"Makefile", ""},
        {"trailing.", ""},
        {"...", ""},
        {"", ""},
        {"caf\xC3\xA9.txt", "txt"},
        {"bad.\xFF\xFE", "\xFF\xFE"},  // not UTF-8: kept as its bytes
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(typeKeyOf(name), key) << name;
}

struct Listed {
    std::string path;
    std::int64_t size;
    std::string key;  // the key the name should give
    std::uint64_t inode = 0;
    std::uint32_t links = 1;
};

KeyTallies countOn(MemoryFileSystem& fileSystem, const std::string& folder, unsigned threads,
                   std::int64_t* files = nullptr, bool* read = nullptr) {
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> progress{0};
    TypeCount count(fileSystem, folder, "C:", threads, systemThreads());
    TypeCountResult result = count.run(stop, progress);
    if (files)
        *files = result.files;
    if (read)
        *read = result.folderRead;
    EXPECT_EQ(progress.load(), result.files);
    return std::move(result.tallies);
}

// Names of many kinds in several folders, a file with links of two types in two of them: its
// bytes go to the link of the smaller folder path, whichever thread meets which first.
TEST(TypeCountTest, CountsEqualACountOfTheFixtureOnAnyNumberOfThreads) {
    const std::vector<Listed> files = {
        {"/c/a.jpg", 100, "jpg"},
        {"/c/pics/B.JPG", 2000, "JPG"},
        {"/c/pics/c.jpeg", 300, "jpeg"},
        {"/c/pics/old/d.jpg", 40, "jpg"},
        {"/c/src/x.tar.gz", 5000, "tar.gz"},
        {"/c/src/y.gz", 60, "gz"},
        {"/c/src/Makefile", 7, ""},
        {"/c/src/.bashrc", 8, ""},
        {"/c/src/weird.zzqq", 9, "zzqq"},
        {"/c/bad\xFF.txt", 11, "txt"},
        {"/c/docs/n.txt", 1200, "txt", 50, 2},
        {"/c/docs/deep/n2.json", 1200, "json", 50, 2},
    };
    MemoryFileSystem fileSystem;
    for (const Listed& file : files)
        fileSystem.addFile(file.path, file.size, {.inode = file.inode, .linkCount = file.links});
    fileSystem.addFolder("/c/locked").setUnreadable("/c/locked");
    // Counted from the fixture: the memory volume gives each file whole 512-byte blocks; a
    // file with several links brings its bytes once.
    std::map<std::string, KeyTally> expected;
    std::vector<std::uint64_t> linked;
    for (const Listed& file : files) {
        KeyTally& tally = expected[file.key];
        ++tally.files;
        if (file.inode != 0 && std::find(linked.begin(), linked.end(), file.inode) != linked.end())
            continue;
        linked.push_back(file.inode);
        tally.bytes += file.size;
        tally.diskBytes += (file.size + 511) / 512 * 512;
    }

    for (const unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::int64_t counted = 0;
        KeyTallies tallies = countOn(fileSystem, "/c", threads, &counted);
        EXPECT_EQ(counted, static_cast<std::int64_t>(files.size()));
        ASSERT_EQ(tallies.size(), expected.size());
        for (const auto& [key, figures] : expected) {
            ASSERT_EQ(tallies.count(key), 1u) << key;
            EXPECT_EQ(tallies[key].files, figures.files) << key;
            EXPECT_EQ(tallies[key].bytes, figures.bytes) << key;
            EXPECT_EQ(tallies[key].diskBytes, figures.diskBytes) << key;
        }
        tallies["jpg"].finish();
        ASSERT_EQ(tallies["jpg"].largest.size(), 2u);
        EXPECT_EQ(tallies["jpg"].largest[0].name, "a.jpg");
        EXPECT_EQ(*tallies["jpg"].largest[0].folder, "C:");
        EXPECT_EQ(*tallies["jpg"].largest[1].folder, "C:\\pics\\old");
    }
    bool read = true;
    countOn(fileSystem, "/c/gone", 4, nullptr, &read);
    EXPECT_FALSE(read);
}

TEST(FileTypesTest, KeysGroupByTypeWithTheirExtensionsAndSharesLargestFirst) {
    MemoryFileSystem fileSystem;
    fileSystem.addFile("/c/a.jpg", 100)
        .addFile("/c/B.JPG", 2000)
        .addFile("/c/c.jpeg", 300)
        .addFile("/c/x.tar.gz", 5000)
        .addFile("/c/v1.2.png", 600)
        .addFile("/c/Makefile", 1000)
        .addFile("/c/weird.zzqq", 9)
        .addFile("/c/odd.\xFF\xFE", 1);
    KeyTallies tallies = countOn(fileSystem, "/c", 2);
    TableTypeNames names;
    const std::vector<FileTypeRow> rows = groupFileTypes(tallies, names);
    EXPECT_TRUE(tallies.empty());

    struct Expected {
        std::string name;
        std::vector<std::string> extensions;
        std::int64_t files;
        std::int64_t bytes;
    };
    const std::vector<Expected> expected = {
        {"Tar archive (gzip-compressed)", {"tar.gz"}, 1, 5000},
        {"JPEG image", {"jpeg", "jpg", "JPG"}, 3, 2400},
        {std::string(kNoExtensionRow), {}, 1, 1000},
        {"PNG image", {"png"}, 1, 600},  // "2.png" is known by its last part
        {std::string(kUnknownExtensionRow), {"zzqq", "\xFF\xFE"}, 2, 10},
    };
    ASSERT_EQ(rows.size(), expected.size());
    double shares = 0;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        SCOPED_TRACE(expected[at].name);
        EXPECT_EQ(rows[at].name, expected[at].name);
        EXPECT_EQ(rows[at].files, expected[at].files);
        EXPECT_EQ(rows[at].bytes, expected[at].bytes);
        std::vector<std::string> extensions = rows[at].extensions;
        std::sort(extensions.begin(), extensions.end());
        std::vector<std::string> wanted = expected[at].extensions;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(extensions, wanted);
        EXPECT_DOUBLE_EQ(rows[at].share, static_cast<double>(expected[at].bytes) / 9010);
        shares += rows[at].share;
    }
    EXPECT_NEAR(shares, 1.0, 1e-9);
    EXPECT_EQ(extensionsText(rows[1]), "jpeg, jpg, JPG");
    EXPECT_EQ(extensionsText(rows[1], 2), "jpeg, jpg, ...");
    EXPECT_EQ(rows[1].largest.front().name, "B.JPG");
    EXPECT_EQ(rows[1].kind, TypeRowKind::Type);
    EXPECT_EQ(rows[2].kind, TypeRowKind::NoExtension);
    EXPECT_EQ(rows[4].kind, TypeRowKind::UnknownExtension);
}

TEST(FileTypesTest, RowsSortByEveryColumnBothWaysWithTiesByName) {
    std::vector<FileTypeRow> rows(3);
    rows[0] = {TypeRowKind::Type, "b/b", "Beta", {"bb"}, 5, 100, 4096, 0.1, {}};
    rows[1] = {TypeRowKind::Type, "a/a", "Alpha", {"aa"}, 5, 900, 512, 0.9, {}};
    rows[2] = {TypeRowKind::Type, "c/c", "Gamma", {"cc"}, 1, 0, 8192, 0.0, {}};
    const auto names = [&] {
        std::string order;
        for (const FileTypeRow& row : rows)
            order += row.name.front();
        return order;
    };
    const std::vector<std::tuple<TypeColumn, bool, std::string>> cases = {
        {TypeColumn::Name, false, "ABG"},       {TypeColumn::Name, true, "GBA"},
        {TypeColumn::Extensions, false, "ABG"}, {TypeColumn::Files, true, "ABG"},
        {TypeColumn::Files, false, "GAB"},      {TypeColumn::Size, true, "ABG"},
        {TypeColumn::Size, false, "GBA"},       {TypeColumn::SizeOnDisk, true, "GBA"},
        {TypeColumn::SizeOnDisk, false, "ABG"}, {TypeColumn::Share, true, "ABG"},
    };
    for (const auto& [column, descending, order] : cases) {
        sortFileTypes(rows, column, descending);
        EXPECT_EQ(names(), order) << static_cast<int>(column) << (descending ? " down" : " up");
    }
}

// 100,000 files of 1,000 extensions in 100 folders: each extension's files and bytes, and one
// question per key to the type names.
TEST(FileTypesTest, AHundredThousandFilesOfAThousandExtensionsCountExactly) {
    MemoryFileSystem fileSystem;
    constexpr int kFiles = 100'000;
    constexpr int kExtensions = 1000;
    for (int at = 0; at < kFiles; ++at) {
        fileSystem.addFile("/c/f" + std::to_string(at % 100) + "/n" + std::to_string(at) + ".e" +
                               std::to_string(at % kExtensions),
                           at % 7);
    }
    KeyTallies tallies = countOn(fileSystem, "/c", 6);
    ASSERT_EQ(tallies.size(), static_cast<std::size_t>(kExtensions));
    for (int extension = 0; extension < kExtensions; ++extension) {
        std::int64_t bytes = 0;
        for (int at = extension; at < kFiles; at += kExtensions)
            bytes += at % 7;
        const KeyTally& tally = tallies["e" + std::to_string(extension)];
        ASSERT_EQ(tally.files, kFiles / kExtensions) << extension;
        ASSERT_EQ(tally.bytes, bytes) << extension;
    }
    TableTypeNames names;
    const std::vector<FileTypeRow> rows = groupFileTypes(tallies, names);
    EXPECT_EQ(names.asked.load(), kExtensions);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, TypeRowKind::UnknownExtension);
    EXPECT_EQ(rows[0].files, kFiles);
    EXPECT_EQ(rows[0].extensions.size(), static_cast<std::size_t>(kExtensions));
}

TEST(FileTypesJobTest, RunsOnItsOwnThreadTellsAFolderGoneAndCannotStartWithoutAThread) {
    MemoryFileSystem fileSystem;
    fileSystem.addFile("/c/a.txt", 10).addFile("/c/b.png", 20);
    TableTypeNames names;
    FileTypesJob job(fileSystem, names, systemThreads());
    EXPECT_FALSE(job.start({"/c", "C:", 2}).has_value());
    std::optional<FileTypesResult> result;
    while (!(result = job.takeResult()))
        std::this_thread::yield();
    EXPECT_TRUE(result->folderRead);
    EXPECT_EQ(result->files, 2);
    EXPECT_EQ(result->bytes, 30);
    EXPECT_EQ(result->rows.size(), 2u);
    EXPECT_FALSE(job.takeResult().has_value());

    EXPECT_FALSE(job.start({"/c/gone", "C:\\gone", 2}).has_value());
    while (!(result = job.takeResult()))
        std::this_thread::yield();
    EXPECT_FALSE(result->folderRead);
    EXPECT_TRUE(result->rows.empty());

    // The job's thread alone, its helpers refused: the count goes on with the one it has.
    RefusingStarter one(1);
    FileTypesJob alone(fileSystem, names, one);
    EXPECT_FALSE(alone.start({"/c", "C:", 4}).has_value());
    while (!(result = alone.takeResult()))
        std::this_thread::yield();
    EXPECT_EQ(result->files, 2);
    EXPECT_GE(one.refusals(), 1);

    RefusingStarter none(0);
    FileTypesJob refused(fileSystem, names, none);
    EXPECT_EQ(refused.start({"/c", "C:", 2}), std::optional<std::string>(kNoThreadMessage));
    EXPECT_FALSE(refused.running());
}

}  // namespace
}  // namespace vorlent

// The command line, run in the test's process on a fixture drive of real folders: the report
// it writes byte for byte, for every way of naming the drive or a directory, and the exit
// code and message of every misuse and failure.

#include "session/report/report_command.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/linux_file_system.h"
#include "tests/session/command_outcome.h"
#include "tests/session/memory_report_files.h"
#include "tests/support/child_process.h"

namespace vorlent {
namespace {

// Drive d is the folder "volume" of a temporary folder, holding docs (with letters below
// it), photos and a file of its own.
class CommandFixture : public testing::Test {
protected:
    CommandFixture() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vorlent-command-XXXXXX";
        top_ = mkdtemp(pattern);
        volume_ = top_ + "/volume";
        std::filesystem::create_directories(volume_ + "/docs/letters");
        std::filesystem::create_directories(volume_ + "/photos");
        // Sizes are shown in units of 1024 bytes: 3000 + 700 = 3700 bytes give docs 3.6 kb, 90000
        // give photos 87.9 kb, and with the 6 bytes in the root the drive holds 93706, or 91.5 kb.
        // Changing a size here changes the expected texts below.
        file("docs/report.txt", 3000);
        file("docs/letters/readme.txt", 700);
        file("photos/holiday.jpg", 90000);
        file("readme.txt", 6);
        drives_.add(Drive{'d', volume_, "ext4", "", DriveKind::Fixed});
    }
    ~CommandFixture() override {
        // The volumes go first: remove_all would otherwise descend into them and then fail on a
        // folder that is still a mount point. MNT_DETACH lets go even of a volume that is in use.
        for (const std::string& mounted : mounts_)
            umount2(mounted.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }

    void file(const std::string& relative, std::size_t size) const {
        // The temporary stream is destroyed at the end of the statement, so the bytes are in the
        // file before a scan can look at its size. The folder must exist already, because ofstream
        // creates none.
        std::ofstream(volume_ + "/" + relative, std::ios::binary) << std::string(size, 'x');
    }

    using Outcome = testsupport::CommandOutcome;

    // Runs the command with those arguments in that current directory (the volume's root
    // when none), the report files held in memory.
    Outcome run(std::vector<std::string> arguments, std::string currentDirectory = {},
                bool progress = false) {
        return testsupport::runCatchingOutput([&](FILE* out, FILE* err) {
            ReportCommandParts parts{
                fileSystem_, drives_, files,
                format_,     clock_,  currentDirectory.empty() ? volume_ : currentDirectory,
                out,         err,     progress};
            return runReportCommand(arguments, parts);
        });
    }

    // The same in a child process as the ordinary user nobody (the tests run as root), with
    // the volume's folders open to others; the exit code and standard error come back through
    // a pipe, and the exit code is 99 when the child wrote a report file. Nothing when no
    // ordinary user can be had.
    std::optional<Outcome> runAsNobody(const std::vector<std::string>& arguments) {
        if (geteuid() != 0)
            return std::nullopt;
        chmod(top_.c_str(), 0755);
        const std::optional<std::string> told = testsupport::textFromChildAsNobody([&] {
            const Outcome outcome = run(arguments);
            return std::to_string(files.files.empty() ? outcome.exitCode : 99) + "\n" + outcome.err;
        });
        const std::string text = told.value_or(std::string());
        const std::size_t lineEnd = text.find('\n');
        if (!told || lineEnd == std::string::npos)
            return std::nullopt;
        return Outcome{std::stoi(text.substr(0, lineEnd)), "", text.substr(lineEnd + 1)};
    }

    std::string top_;
    std::string volume_;
    std::vector<std::string> mounts_;
    DriveTable drives_;
    LinuxFileSystem fileSystem_;
    ValueFormat format_;
    SystemClock clock_;
    MemoryReportFiles files;
};

const std::string kFile = "/reports/d.txt";

const std::string kDriveLines =
    "D:\\ - 91.5 kb\r\n"
    "\tphotos - 87.9 kb\r\n"
    "\tdocs - 3.6 kb\r\n"
    "\t\tletters - 700 b\r\n";
// The size text is right-aligned in twelve columns: "700 b" has five characters and gets seven
// spaces in front.
const std::string kDriveTopTwenty =
    "Top 20 - Largest Files on d:\r\n"
    "\r\n"
    "     87.9 kb - D:\\photos\\holiday.jpg\r\n"
    "      2.9 kb - D:\\docs\\report.txt\r\n"
    "       700 b - D:\\docs\\letters\\readme.txt\r\n"
    "         6 b - D:\\readme.txt\r\n";

TEST_F(CommandFixture, EveryNameOfTheDriveWritesTheSameReport) {
    const std::vector<std::vector<std::string>> ways = {
        {"--report", kFile, "d"},
        {"--report", kFile, "D:"},
        {"--report", kFile, "d:\\"},
        {"--report=" + kFile, volume_},
        {"--report", kFile, volume_ + "/"},
        {"--report", kFile, "--folders", "--top20", volume_ + "/docs/.."},
        // The drive of the current directory.
        {"--report", kFile},
    };
    for (const auto& arguments : ways) {
        // Emptied before each run, or a run that wrote nothing would pass on the report left by
        // the one before.
        files.files.clear();
        // With docs/letters as the current directory, the run without a name shows that the whole
        // drive is reported and not the folder the command was started in.
        const Outcome outcome = run(arguments, volume_ + "/docs/letters");
        EXPECT_EQ(outcome.exitCode, kCommandWritten) << arguments.back();
        EXPECT_EQ(outcome.err, "") << arguments.back();
        EXPECT_EQ(files.files[kFile], kDriveLines + "\r\n" + kDriveTopTwenty) << arguments.back();
    }
}

TEST_F(CommandFixture, TheFlagsChooseTheSections) {
    EXPECT_EQ(run({"--folders", "--report", kFile, "d"}).exitCode, kCommandWritten);
    EXPECT_EQ(files.files[kFile], kDriveLines);

    // Planting other bytes tells appending from replacing: the top twenty alone keeps them and
    // puts an empty line before its own section.
    files.files[kFile] = "notes\r\n";
    EXPECT_EQ(run({"--report", kFile, "--top20", "d"}).exitCode, kCommandWritten);
    EXPECT_EQ(files.files[kFile], "notes\r\n\r\n" + kDriveTopTwenty);

    EXPECT_EQ(run({"--report", kFile, "--top20", "d"}).exitCode, kCommandWritten);
    EXPECT_EQ(files.files[kFile], "notes\r\n\r\n" + kDriveTopTwenty + "\r\n" + kDriveTopTwenty);
}

TEST_F(CommandFixture, ADirectoryIsNamedByItsPlaceOnItsVolume) {
    const std::string expected =
        "D:\\docs - 3.6 kb\r\n"
        "\tletters - 700 b\r\n"
        "\r\n"
        "Top 20 - Largest Files on d:\r\n"
        "\r\n"
        "      2.9 kb - D:\\docs\\report.txt\r\n"
        "       700 b - D:\\docs\\letters\\readme.txt\r\n";
    // The runs start in the volume's root, so "docs" and "./docs/" lead to the same folder as the
    // absolute paths. The name in the report is built from the place on the drive, without the
    // dots or the trailing slash.
    for (const std::string& directory : {volume_ + "/docs", std::string("docs"),
                                         std::string("./docs/"), volume_ + "/photos/../docs"}) {
        files.files.clear();
        EXPECT_EQ(run({"--report", kFile, directory}).exitCode, kCommandWritten) << directory;
        EXPECT_EQ(files.files[kFile], expected) << directory;
    }

    EXPECT_EQ(run({"--report", kFile, "--folders", volume_ + "/docs/letters"}).exitCode,
              kCommandWritten);
    EXPECT_EQ(files.files[kFile], "D:\\docs\\letters - 700 b\r\n");
}

TEST_F(CommandFixture, TheWalkOfADirectoryStaysOnItsVolume) {
    const std::string inner = volume_ + "/docs/mounted";
    std::filesystem::create_directories(inner);
    if (mount("tmpfs", inner.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a memory volume";
    mounts_.push_back(inner);
    // If the walk entered the mounted volume, these 200000 bytes would raise docs from 3.6 kb to
    // 198.9 kb and head the list of files.
    std::ofstream(inner + "/huge.bin", std::ios::binary) << std::string(200000, 'x');

    EXPECT_EQ(run({"--report", kFile, volume_ + "/docs"}).exitCode, kCommandWritten);
    EXPECT_EQ(files.files[kFile],
              "D:\\docs - 3.6 kb\r\n"
              "\tletters - 700 b\r\n"
              "\tmounted - 0 b\r\n"
              "\r\n"
              "Top 20 - Largest Files on d:\r\n"
              "\r\n"
              "      2.9 kb - D:\\docs\\report.txt\r\n"
              "       700 b - D:\\docs\\letters\\readme.txt\r\n");
}

TEST_F(CommandFixture, MisuseAndFailuresEndWithTheirMessage) {
    // A folder under the report's name makes the store in memory refuse it; the tree and the top
    // twenty word that refusal differently.
    files.folders.insert("/reports/folder");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    };
    const std::string tryHelp = "Try 'vorlent --help' for more information.\n";
    // A refused report file ends with kCommandFailed, a bad argument with kCommandMisused. The
    // hint to try --help follows only where the command line itself is malformed, not where a
    // well-formed name leads to no drive or no directory.
    const std::vector<Case> cases = {
        {{"--report", "/reports/folder", "d"},
         kCommandFailed,
         "vorlent: Cannot create file /reports/folder.\n"},
        {{"--report", "/reports/folder", "--top20", "d"},
         kCommandFailed,
         "vorlent: Invalid filename.\n"},
        {{"--report", kFile, "q"}, kCommandMisused, "vorlent: there is no drive q:\n"},
        {{"--report", kFile, volume_ + "/missing"},
         kCommandMisused,
         "vorlent: cannot scan " + volume_ + "/missing: No such file or directory\n"},
        {{"--report", kFile, volume_ + "/readme.txt"},
         kCommandMisused,
         "vorlent: cannot scan " + volume_ + "/readme.txt: Not a directory\n"},
        {{"d"}, kCommandMisused, "vorlent: --report FILE is missing\n" + tryHelp},
        {{"--report"}, kCommandMisused, "vorlent: --report needs a file name\n" + tryHelp},
        {{"--report", kFile, "--tree"},
         kCommandMisused,
         "vorlent: unknown option --tree\n" + tryHelp},
        {{"--report", kFile, "d", "docs"},
         kCommandMisused,
         "vorlent: more than one drive or directory: d, docs\n" + tryHelp},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
    // The store is shared by the cases, so this one check covers them together: none of them left
    // a report under kFile.
    EXPECT_FALSE(files.files.contains(kFile));
}

// Each wrong command line, and each directory that cannot be scanned (one that cannot be
// listed, one on a file system without a letter below a lettered volume's root), ends with
// exit code 2 and its message, and writes nothing.
TEST_F(CommandFixture, WhatCannotBeScannedOrUnderstoodEndsWithExitCodeTwo) {
    drives_.add(Drive{'c', "/", "ext4", "", DriveKind::Fixed});
    const std::string tryHelp = "Try 'vorlent --help' for more information.\n";
    std::filesystem::create_directories(volume_ + "/shut/inner");
    chmod((volume_ + "/shut").c_str(), 0700);
    const std::string ramfs = volume_ + "/ramfs";
    std::filesystem::create_directories(ramfs);
    const bool ramfsMounted = mount("ramfs", ramfs.c_str(), "ramfs", 0, nullptr) == 0;
    if (ramfsMounted) {
        mounts_.push_back(ramfs);
        std::filesystem::create_directories(ramfs + "/sub");
    }

    struct Case {
        std::vector<std::string> arguments;
        std::string err;
        bool asNobody = false;
    };
    std::vector<Case> cases = {
        {{"--report="}, "vorlent: --report needs a file name\n" + tryHelp},
        {{"--report=", "d"}, "vorlent: --report needs a file name\n" + tryHelp},
        {{"--report", "", "d"}, "vorlent: --report needs a file name\n" + tryHelp},
        {{"--report", "a.txt", "--report", "b.txt", "d"},
         "vorlent: more than one report file: a.txt, b.txt\n" + tryHelp},
        {{"--report=a.txt", "--folders", "--report=a.txt"},
         "vorlent: more than one report file: a.txt, a.txt\n" + tryHelp},
        {{"--report", kFile, ""},
         "vorlent: an empty argument names no drive or directory\n" + tryHelp},
        {{"--report", kFile, "--", ""},
         "vorlent: an empty argument names no drive or directory\n" + tryHelp},
        // File systems without a letter, below drive c's root.
        {{"--report", kFile, "/proc/self"}, "vorlent: /proc/self lies on no drive\n"},
        {{"--report", kFile, "/proc"}, "vorlent: /proc lies on no drive\n"},
        {{"--report", kFile, "/sys/kernel"}, "vorlent: /sys/kernel lies on no drive\n"},
        {{"--report", kFile, "/dev"}, "vorlent: /dev lies on no drive\n"},
        {{"--report", kFile, "/dev/shm"}, "vorlent: /dev/shm lies on no drive\n"},
        // A directory the user may not list, and one below it.
        {{"--report", kFile, volume_ + "/shut"},
         "vorlent: cannot scan " + volume_ + "/shut: Permission denied\n",
         true},
        {{"--report", kFile, volume_ + "/shut/inner"},
         "vorlent: cannot scan " + volume_ + "/shut/inner: Permission denied\n",
         true},
    };
    if (ramfsMounted) {
        cases.push_back({{"--report", kFile, ramfs}, "vorlent: " + ramfs + " lies on no drive\n"});
        cases.push_back(
            {{"--report", kFile, "ramfs/sub"}, "vorlent: ramfs/sub lies on no drive\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        files.files.clear();
        std::optional<Outcome> outcome;
        if (c.asNobody) {
            outcome = runAsNobody(c.arguments);
            if (!outcome)
                continue;  // no ordinary user here
        } else {
            outcome = run(c.arguments);
        }
        EXPECT_EQ(outcome->exitCode, kCommandMisused);
        EXPECT_EQ(outcome->err, c.err);
        EXPECT_EQ(outcome->out, "");
        EXPECT_TRUE(files.files.empty());
    }
}

// What does get a letter is scanned as before: a memory volume of its own, and a folder of
// drive c's root file system.
TEST_F(CommandFixture, LetteredMemoryVolumesAndFoldersOfTheRootAreStillScanned) {
    drives_.add(Drive{'c', "/", "ext4", "", DriveKind::Fixed});
    const std::string memory = top_ + "/memory";
    std::filesystem::create_directories(memory);
    if (mount("tmpfs", memory.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a memory volume";
    mounts_.push_back(memory);
    std::filesystem::create_directories(memory + "/sub");
    std::ofstream(memory + "/sub/x.bin", std::ios::binary) << std::string(2048, 'x');
    drives_.add(Drive{'e', memory, "tmpfs", "", DriveKind::Memory});

    EXPECT_EQ(run({"--report", kFile, "--folders", memory + "/sub"}).exitCode, kCommandWritten);
    EXPECT_EQ(files.files[kFile], "E:\\sub - 2.0 kb\r\n");
    EXPECT_EQ(run({"--report", kFile, "--folders", "e:"}).exitCode, kCommandWritten);
    EXPECT_EQ(files.files[kFile], "E:\\ - 2.0 kb\r\n\tsub - 2.0 kb\r\n");

    const Outcome onTheRoot = run({"--report", kFile, "--folders", volume_ + "/docs/letters"});
    EXPECT_EQ(onTheRoot.exitCode, kCommandWritten) << onTheRoot.err;
    EXPECT_EQ(files.files[kFile], "D:\\docs\\letters - 700 b\r\n");
}

TEST_F(CommandFixture, AFailedReportKeepsWhatWasWritten) {
    // The tree fits exactly and leaves four bytes, which take the CR LF of the empty line and the
    // first two letters of "Top 20".
    files.freeBytes = kDriveLines.size() + 4;
    const Outcome outcome = run({"--report", kFile, "d"});
    EXPECT_EQ(outcome.exitCode, kCommandFailed);
    EXPECT_EQ(outcome.err, "vorlent: Disk full.\n");
    EXPECT_EQ(files.files[kFile], kDriveLines + "\r\nTo");
}

TEST_F(CommandFixture, HelpAndVersion) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome help = run({option});
        EXPECT_EQ(help.exitCode, kCommandWritten);
        EXPECT_TRUE(help.out.starts_with(
            "Usage: vorlent --report FILE [--folders] [--top20] [DRIVE-LETTER | DIRECTORY]\n"));
        EXPECT_EQ(help.err, "");
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, kCommandWritten);
    EXPECT_EQ(version.out, "vorlent 1.0\n");
    EXPECT_TRUE(files.files.empty());
}

TEST_F(CommandFixture, ProgressOnlyWhereAsked) {
    const Outcome quiet = run({"--report", kFile, "d"});
    EXPECT_EQ(quiet.err, "");
    const Outcome shown = run({"--report", kFile, "d"}, {}, true);
    EXPECT_EQ(shown.exitCode, kCommandWritten);
    // Whatever lines the scan's length allowed, the last step wipes the line.
    EXPECT_TRUE(shown.err.ends_with("\r\x1b[K")) << shown.err;
    // Progress appears on the error stream and leaves the bytes of the report unchanged.
    EXPECT_EQ(files.files[kFile], kDriveLines + "\r\n" + kDriveTopTwenty);
}

}  // namespace
}  // namespace vorlent

// The command line as the machine runs it, from starting folders that a path cannot lead
// back to: one deeper than the system's path limit, one removed before the scan, and one below
// a folder the user may not search. The report goes where the user pointed, relative to the
// folder the command started in, or fails with exit code 1; the scanned folder, which holds a
// file of the same name, is never touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/fs/owned_descriptor.h"
#include "session/report/report_command.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace vorlent {
namespace {

using testsupport::TempTree;

constexpr uid_t kNobody = 65534;
// A file of the report's name in the scanned folder, with an end-of-file mark that the Top 20
// section alone would cut at.
const std::string kTheirs = "their own notes\r\n\x1a and more\r\n";

// The folder that holds the entry at that path below the root, reached name by name (the path
// may be longer than the system's limit), and the entry's name in it.
std::pair<OwnedDescriptor, std::string> placeBelow(const std::string& root,
                                                   const std::string& relative) {
    OwnedDescriptor folder(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = 0;
    for (std::size_t slash; folder && (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const std::string name = relative.substr(start, slash - start);
        folder =
            OwnedDescriptor(openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return {std::move(folder), relative.substr(start)};
}

// The bytes of the file at that path below the root; nothing when it cannot be read.
std::optional<std::string> contentBelow(const std::string& root, const std::string& relative) {
    const auto [folder, name] = placeBelow(root, relative);
    if (!folder)
        return std::nullopt;
    const OwnedDescriptor file(openat(folder.get(), name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(file.get(), buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

// Enters the folder at that path below the root one name at a time, as a user's shell gets
// into a folder deeper than the path limit.
bool enterStepByStep(const std::string& root, const std::string& relative) {
    if (chdir(root.c_str()) != 0)
        return false;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            slash = relative.size();
        if (chdir(relative.substr(start, slash - start).c_str()) != 0)
            return false;
        start = slash + 1;
    }
    return true;
}

struct ProgramOutcome {
    int exitCode;
    std::string err;
};

// The program's command line in a child process that first gets into its starting folder
// (and may give up being root); standard error through a file.
ProgramOutcome runFromStartingFolder(const TempTree& tree, std::vector<std::string> arguments,
                                     const std::function<bool()>& start) {
    const std::string errFile = tree.path("err.txt");
    const OwnedDescriptor err(
        open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    const int exitCode = testsupport::inChild([&] {
        if (!err || dup2(err.get(), STDERR_FILENO) < 0 || !start())
            return 77;
        arguments.insert(arguments.begin(), "vorlent");
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return runReportCommandOnThisMachine(static_cast<int>(arguments.size()), argv.data());
    });
    return {exitCode, contentBelow(tree.root(), "err.txt").value_or("")};
}

void removeBelow(const std::string& root, const std::string& relative) {
    const auto [folder, name] = placeBelow(root, relative);
    if (folder)
        unlinkat(folder.get(), name.c_str(), 0);
}

bool becomeNobody() {
    return setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

struct Sections {
    const char* name;
    std::vector<std::string> flags;
};
const std::vector<Sections> kSections = {{"both sections", {}}, {"Top 20 alone", {"--top20"}}};

class ReportFromAStartingFolder : public testing::Test {
protected:
    ReportFromAStartingFolder() {
        tree_.folder("scanned/sub");
        tree_.file("scanned/sub/big.bin", 90000);
        tree_.write("scanned/r.txt", kTheirs);
    }

    // What the report of the scanned folder reads, written by the same command to a file
    // named by its full path.
    std::string expectedReport(const std::vector<std::string>& flags) {
        std::vector<std::string> arguments = {"--report", tree_.path("expected.txt")};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        arguments.push_back(tree_.path("scanned"));
        unlink(tree_.path("expected.txt").c_str());
        const ProgramOutcome outcome = runFromStartingFolder(tree_, arguments, [] { return true; });
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return contentBelow(tree_.root(), "expected.txt").value_or("(none)");
    }

    std::vector<std::string> relativeReport(const std::vector<std::string>& flags) {
        std::vector<std::string> arguments = {"--report", "r.txt"};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        arguments.push_back(tree_.path("scanned"));
        return arguments;
    }

    void expectScannedFolderUntouched() {
        EXPECT_EQ(contentBelow(tree_.root(), "scanned/r.txt"), kTheirs);
    }

    TempTree tree_;
};

TEST_F(ReportFromAStartingFolder, DeeperThanThePathLimit) {
    std::string deep = "start";
    while (tree_.path(deep).size() < 5039)
        deep += "/" + std::string(200, 'd');
    tree_.folder(deep);
    for (const Sections& sections : kSections) {
        SCOPED_TRACE(sections.name);
        const std::string expected = expectedReport(sections.flags);
        removeBelow(tree_.root(), deep + "/r.txt");
        const ProgramOutcome outcome =
            runFromStartingFolder(tree_, relativeReport(sections.flags),
                                  [&] { return enterStepByStep(tree_.root(), deep); });
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(contentBelow(tree_.root(), deep + "/r.txt"), expected);
        expectScannedFolderUntouched();
    }
}

TEST_F(ReportFromAStartingFolder, RemovedBeforeTheScan) {
    for (const Sections& sections : kSections) {
        SCOPED_TRACE(sections.name);
        tree_.folder("gone");
        const ProgramOutcome outcome =
            runFromStartingFolder(tree_, relativeReport(sections.flags), [&] {
                return chdir(tree_.path("gone").c_str()) == 0 &&
                       rmdir(tree_.path("gone").c_str()) == 0;
            });
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, sections.flags.empty() ? "vorlent: Cannot create file r.txt.\n"
                                                      : "vorlent: File not found.\n");
        expectScannedFolderUntouched();
    }
}

TEST_F(ReportFromAStartingFolder, BelowAFolderTheUserMayNotSearch) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the superuser to put an ordinary user below a locked folder";
    // The user's own folder below a folder only root may enter, and the user's own file in
    // the scanned folder, which the user may also write.
    tree_.folder("locked", 0700);
    tree_.folder("locked/mine");
    ASSERT_EQ(chown(tree_.path("locked/mine").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(tree_.path("scanned/r.txt").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(tree_.path("scanned").c_str(), kNobody, kNobody), 0);
    for (const Sections& sections : kSections) {
        SCOPED_TRACE(sections.name);
        const std::string expected = expectedReport(sections.flags);
        unlink(tree_.path("locked/mine/r.txt").c_str());
        const ProgramOutcome outcome = runFromStartingFolder(
            tree_, relativeReport(sections.flags),
            [&] { return chdir(tree_.path("locked/mine").c_str()) == 0 && becomeNobody(); });
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(contentBelow(tree_.root(), "locked/mine/r.txt"), expected);
        expectScannedFolderUntouched();
    }
}

}  // namespace
}  // namespace vorlent

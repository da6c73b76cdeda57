#include "session/scan/folder_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session/map_tree_fixture.h"

namespace vorlent {
namespace {

using maptest::addFolder;
using maptest::newTree;

// The names' bytes go into the native path as listed, whatever they hold; the path text
// joins them with "\" below the root text.
TEST(FolderPathsTest, PathsAreBuiltFromTheListedNames) {
    auto root = newTree(0);
    FolderNode& spaced = addFolder(*root, "My Files", 0);
    // One folder whose name holds a backslash: its path text reads like two levels, while the
    // native path keeps it as a single component.
    FolderNode& slashed = addFolder(spaced, "a\\b", 0);
    // Not valid UTF-8, so any re-encoding of the name would change the expected bytes.
    const std::string invalidName("caf\xe9 \xff");
    FolderNode& invalid = addFolder(slashed, invalidName, 0);

    struct Case {
        const FolderNode* folder;
        std::string mountPoint;
        std::string native;
        std::string text;
    };
    // A mount point ending in "/" gains no second slash: "/" and "My Files" give "/My Files".
    const std::vector<Case> cases = {
        {root.get(), "/mnt/data", "/mnt/data", "C:\\"},
        {root.get(), "/", "/", "C:\\"},
        {&spaced, "/mnt/data", "/mnt/data/My Files", "C:\\My Files"},
        {&spaced, "/", "/My Files", "C:\\My Files"},
        {&slashed, "/mnt/data/", "/mnt/data/My Files/a\\b", "C:\\My Files\\a\\b"},
        {&invalid, "/m", "/m/My Files/a\\b/" + invalidName, "C:\\My Files\\a\\b\\" + invalidName},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.native);
        EXPECT_EQ(nativeFolderPath(*test.folder, test.mountPoint), test.native);
        EXPECT_EQ(folderPathText(*test.folder), test.text);
    }
    EXPECT_EQ(nativeFilePath(spaced, "/mnt/data", "read me.txt"), "/mnt/data/My Files/read me.txt");
    EXPECT_EQ(nativeFilePath(*root, "/", "x\\y"), "/x\\y");
}

}  // namespace
}  // namespace vorlent

// The folder tree's captions, made from a node's record when asked: the name in lower case
// (the root's as the scan named it), then the total as a size text, or the drive's
// "not ready" suffix.

#include "session/scan/folder_caption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/walk/walk_rules.h"

namespace vorlent {
namespace {

TEST(FolderCaption, NamesInLowerCaseTheRootAsNamedAndTheTotalAsASize) {
    const ValueFormat format;
    std::unique_ptr<FolderNode> root = newRootNode("C:\\", true);
    root->record.SubFileBytes.set(1'500);
    root->record.FileBytes.set(348);
    FolderNode& windows = root->addChild(makeFolderNode("WINDOWS"));
    windows.record.FileBytes.set(1'000);
    windows.record.SubFileBytes.set(500);
    FolderNode& odd = windows.addChild(makeFolderNode("Caf\xC3\x89-\xFF-NAME"));

    struct Case {
        const FolderNode* node;
        std::string rootName;
        std::string caption;
    };
    const Case cases[] = {
        {root.get(), "", "C:\\ - 1.8 kb"},
        {root.get(), "C:\\home\\Me", "C:\\home\\Me - 1.8 kb"},
        {&windows, "", "windows - 1.5 kb"},
        {&windows, "C:\\home\\Me", "windows - 1.5 kb"},  // only the root is renamed
        {&odd, "", "caf\xC3\x89-\xFF-name - 0 b"},       // bytes beyond ASCII kept as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(folderCaption(*c.node, format, c.rootName), c.caption);
    }
    // Made anew when asked: a total changed since shows.
    windows.record.FileBytes.set(0);
    EXPECT_EQ(folderCaption(windows, format), "windows - 500 b");
}

TEST(FolderCaption, ADriveNotReadyShowsItsSuffixInsteadOfASize) {
    const ValueFormat format;
    std::unique_ptr<FolderNode> root = newRootNode("d:\\", false);
    EXPECT_EQ(folderCaption(*root, format), "d:\\ - Drive not ready");
}

}  // namespace
}  // namespace vorlent

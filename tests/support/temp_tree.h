#pragma once
// A real directory tree that a test makes in a folder of its own below /tmp, removed at the
// end with everything below it: however deep (past the system's path limit), folders the
// test made unreadable, and memory volumes mounted inside it (unmounted first).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlent::testsupport {

// Every path a test gives is relative to the root, names separated by "/". Each name is made
// and reached relative to its parent's descriptor, so a path may be longer than the system's
// limit. Missing folders on the way are made (0755). A step that fails fails the test.
class TempTree {
public:
    // Memory: the tree lies on a memory volume of its own where this process may mount one,
    // since removing many thousand folders from a disk takes seconds on some machines.
    enum class Volume { Same, Memory };

    explicit TempTree(Volume volume = Volume::Same);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    bool made() const { return !root_.empty(); }
    // The root's absolute path; others may read the tree (0755).
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // A folder with exactly that mode; an existing one keeps its contents.
    void folder(const std::string& relative, mode_t mode = 0755) const;
    // A file of that size whose bytes are a hole that takes no space, with exactly that mode.
    void file(const std::string& relative, std::uint64_t size, mode_t mode = 0644) const;
    // A file holding that text; returns its absolute path.
    std::string write(const std::string& relative, std::string_view text) const;
    void symbolicLink(const std::string& target, const std::string& relative) const;
    // Another name for an existing file.
    void hardLink(const std::string& existing, const std::string& relative) const;
    void fifo(const std::string& relative, mode_t mode = 0644) const;
    // Mounts a small memory volume on the folder, made when missing; false when this process
    // may not mount.
    bool mountMemoryVolume(const std::string& relative);

private:
    std::string root_;
    std::vector<std::string> mounts_;  // in the order mounted
};

}  // namespace vorlent::testsupport

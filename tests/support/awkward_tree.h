#pragma once
// A real fixture for the scan's files: names that are not valid UTF-8 or that hold "\" or a
// newline or fill 255 bytes, two names of one file, a symbolic link, a sparse file, a fifo, a
// folder its user may not read and a memory volume mounted inside. Made by the superuser and
// walked as the ordinary user nobody (AsOrdinaryUser), for whom the locked folder is locked.

#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_tree.h"

namespace vorlent::testsupport {

inline const std::string kInvalidUtf8Name = "bad\xff\xfe.txt";
inline const std::string kLongName = std::string(251, 'n') + ".bin";

// Makes the fixture in the tree; false when this process may not mount the inner volume
// (not the superuser).
inline bool makeAwkwardTree(TempTree& tree) {
    if (geteuid() != 0)
        return false;
    tree.write("docs/report.txt", std::string(3000, 'r'));
    tree.write("docs/letters/readme.txt", std::string(700, 'l'));
    tree.write("docs/" + kInvalidUtf8Name, std::string(13, 'b'));
    tree.write("docs/back\\slash.txt", std::string(17, 's'));
    tree.write("docs/new\nline.txt", std::string(19, 'n'));
    tree.write("photos/" + kLongName, std::string(255, 'x'));
    tree.write("photos/holiday.jpg", std::string(90000, 'h'));
    tree.hardLink("photos/holiday.jpg", "photos/holiday-copy.jpg");
    tree.write("photos/readme.txt", std::string(23, 'p'));
    tree.symbolicLink("holiday.jpg", "photos/latest");
    tree.file("sparse.img", std::uint64_t{1} << 30);
    tree.fifo("pipe");
    tree.write("locked/secret.txt", std::string(29, 'z'));
    tree.folder("locked", 0700);
    if (!tree.mountMemoryVolume("inner"))
        return false;
    tree.write("inner/elsewhere.txt", std::string(31, 'e'));
    return true;
}

// The process acts as the user nobody until the end of this object, so that the fixture's
// locked folder cannot be read (the superuser reads every folder).
class AsOrdinaryUser {
public:
    AsOrdinaryUser() { acting_ = setegid(65534) == 0 && seteuid(65534) == 0; }
    ~AsOrdinaryUser() {
        if (seteuid(0) != 0 || setegid(0) != 0)
            _exit(99);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    bool acting() const { return acting_; }

private:
    bool acting_ = false;
};

}  // namespace vorlent::testsupport

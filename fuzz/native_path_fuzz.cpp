// Path texts and the native paths they name, on a fixed table of drives: a path text never
// names a place off its drive.
//
// Input: a path text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fs/drive_table.h"
#include "fuzz/fuzz_check.h"

namespace {

using vorlent::fuzz::require;

// The mount points cover the cases that joining must handle: the bare root, one without and one
// with a closing "/", one with a space, and one with a backslash that must stay as it is.
vorlent::DriveTable fixtureDrives() {
    vorlent::DriveTable drives;
    drives.add({'c', "/", "ext4", "", vorlent::DriveKind::Fixed});
    drives.add({'D', "/home", "ext4", "", vorlent::DriveKind::Fixed});
    drives.add({'e', "/mnt/my disk", "vfat", "", vorlent::DriveKind::Removable});
    drives.add({'t', "/tmp/fixture/", "tmpfs", "", vorlent::DriveKind::Memory});
    drives.add({'z', "/mnt/back\\slash", "ext4", "", vorlent::DriveKind::Fixed});
    return drives;
}

bool isStep(std::string_view name) {
    return name == "." || name == "..";
}

// The native path below the mount point for the text after "x:", told from the text as a
// whole rather than name by name: nothing when a name is empty, "." or "..", or holds "/" or
// a zero byte, as no listing gives such a name.
std::optional<std::string> nativeTail(std::string_view rest) {
    // One leading and one trailing backslash are optional: "c:" and "c:\" give the empty tail,
    // while "c:a", "c:\a" and "c:\a\" give "a".
    if (rest.starts_with('\\'))
        rest.remove_prefix(1);
    if (rest.empty())
        return std::string();
    if (rest.ends_with('\\'))
        rest.remove_suffix(1);
    // An empty rest here comes from "c:\\": one backslash went as prefix and one as suffix,
    // leaving an empty name between them. The explicit length 2 keeps the zero byte in the
    // searched set.
    if (rest.empty() || rest.front() == '\\' || rest.back() == '\\' ||
        rest.find("\\\\") != std::string_view::npos ||
        rest.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos || isStep(rest) ||
        rest.starts_with(".\\") || rest.starts_with("..\\") || rest.ends_with("\\.") ||
        rest.ends_with("\\..") || rest.find("\\.\\") != std::string_view::npos ||
        rest.find("\\..\\") != std::string_view::npos) {
        return std::nullopt;
    }
    // "/" was refused above, so each "/" in the result stands for a backslash of the text.
    std::string tail(rest);
    for (char& c : tail) {
        if (c == '\\')
            c = '/';
    }
    return tail;
}

char otherCase(char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

// What lies beyond the mount point: names, each neither empty nor a step.
void checkStaysOnDrive(const std::string& native, const vorlent::Drive& drive) {
    require(native.starts_with(drive.mountPoint), "the path starts with the drive's mount point");
    std::string_view below = std::string_view(native).substr(drive.mountPoint.size());
    if (below.empty())
        return;
    // The prefix test alone would let "/homework" pass for the mount point "/home". A mount point
    // ending in "/" already holds the separator.
    if (!drive.mountPoint.ends_with('/')) {
        require(below.front() == '/', "the names start after a \"/\"");
        below.remove_prefix(1);
    }
    require(below.find('\0') == std::string_view::npos, "no zero byte cuts the path short");
    // After the last name find gives npos, which min turns into the end. A closing "/" shows up as
    // an empty last name: "a/" gives "a", then "".
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(below.find('/', start), below.size());
        const std::string_view name = below.substr(start, end - start);
        require(!name.empty(), "no empty name");
        require(!isStep(name), "no \".\" or \"..\" name");
        if (end == below.size())
            break;
        start = end + 1;
    }
    // Starting at the mount point's last byte lets its closing "/" count: "/tmp/fixture/../x" is
    // searched as "/../x". An empty mount point would make the subtraction wrap.
    const std::string_view names = std::string_view(native).substr(drive.mountPoint.size() - 1);
    require(names.find("/../") == std::string_view::npos && !names.ends_with("/.."),
            "no \"/../\" step");
    require(names.find("/./") == std::string_view::npos && !names.ends_with("/."),
            "no \"/./\" step");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vorlent::DriveTable drives = fixtureDrives();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> native = drives.nativePath(text);

    // Null stands for a text under two bytes, one without the colon in second place, or an unknown
    // letter.
    const vorlent::Drive* drive =
        text.size() >= 2 && text[1] == ':' ? drives.find(text[0]) : nullptr;
    if (drive == nullptr) {
        require(!native, "a text without a known letter and colon names nothing");
        return 0;
    }
    const std::optional<std::string> tail = nativeTail(std::string_view(text).substr(2));
    require(native.has_value() == tail.has_value(), "refused exactly when a name is unfit");
    if (!native)
        return 0;
    checkStaysOnDrive(*native, *drive);
    // The separator is added only between a mount point and a name: "D:\a" gives "/home/a", "t:\a"
    // gives "/tmp/fixture/a", and "D:\" stays "/home".
    std::string expected = drive->mountPoint;
    if (!tail->empty() && !expected.ends_with('/'))
        expected += '/';
    require(*native == expected + *tail, "each \"\\\" becomes a \"/\", the names stay as written");

    std::string otherLetter = text;
    otherLetter[0] = otherCase(otherLetter[0]);
    require(drives.nativePath(otherLetter) == native, "the letter's case does not count");
    // A second backslash would make an empty name, so none is added after a closing one. Likewise
    // "c:" maps to "/", and its child is "/name", not "//name".
    const std::string folder = text.ends_with('\\') ? text : text + '\\';
    const std::string child = *native + (native->ends_with('/') ? "" : "/") + "name";
    require(drives.nativePath(folder + "name") == child,
            "a name below a folder is a name below its path");
    // The text itself was accepted above, so the added ".." must be what causes these refusals.
    require(!drives.nativePath(folder + ".."), "\"..\" below a folder is refused");
    require(!drives.nativePath(folder + "..\\..\\etc"),
            "\"..\\..\\etc\" below a folder is refused");
    return 0;
}

#pragma once
// Opens a folder in the desktop's file manager through the desktop's own opener, never a
// shell. Windows get one handed in, so that tests record what would be opened.

#include <QByteArray>
#include <QUrl>
#include <string_view>

namespace vorlent::toolkit {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // False when the desktop could not open it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The desktop's opener (QDesktopServices).
class QtDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl& url) override;
};

// The file URL of a native path whose bytes are valid UTF-8, each byte that a URL may not
// hold as it is percent-encoded.
QUrl fileUrlOf(std::string_view nativePath);

// The folder itself where its path is valid UTF-8, else the nearest folder above it whose path
// is: a URL holds text, so it cannot name a folder whose name is not valid UTF-8, and the
// file manager shows that folder among the entries of the one above it.
std::string_view openableFolder(std::string_view nativeFolder);

// A native path as a file manager shows it: decoded the way Qt decodes file names.
QString nativePathText(std::string_view nativePath);

}  // namespace vorlent::toolkit

/*
 * Turns the bytes of a native path into a file URL for the desktop's opener, or into text for
 * display. fileUrlOf needs valid UTF-8, so a folder has to pass through openableFolder before its
 * URL is built.
 */
#include "toolkit/desktop_opener.h"

#include <QDesktopServices>
#include <QFile>
#include <QString>

namespace vorlent::toolkit {

bool QtDesktopOpener::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QUrl fileUrlOf(std::string_view nativePath) {
    const QByteArray bytes(nativePath.data(), static_cast<qsizetype>(nativePath.size()));
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + QUrl::toPercentEncoding(bytes, "/"),
                             QUrl::StrictMode);
}

std::string_view openableFolder(std::string_view nativeFolder) {
    const auto validUtf8 = [](std::string_view bytes) {
        const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // Invalid bytes decode to a replacement character, so encoding the text again yields other
        // bytes.
        return QString::fromUtf8(raw).toUtf8() == raw;
    };
    while (!validUtf8(nativeFolder)) {
        const std::size_t slash = nativeFolder.find_last_of('/');
        if (slash == std::string_view::npos || slash == 0)
            return "/";
        nativeFolder = nativeFolder.substr(0, slash);
    }
    return nativeFolder;
}

QString nativePathText(std::string_view nativePath) {
    return QFile::decodeName(
        QByteArray(nativePath.data(), static_cast<qsizetype>(nativePath.size())));
}

}  // namespace vorlent::toolkit

#include "toolkit/text.h"

#include <QByteArray>

namespace vorlent::toolkit {

QString displayText(std::string_view bytes) {
    // Qt's UTF-8 decoder puts U+FFFD in place of each invalid sequence.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string bytesOf(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace vorlent::toolkit

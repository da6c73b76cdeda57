#include "types/mime_type_names.h"

#include <QMimeDatabase>
#include <QMimeType>

#include "toolkit/text.h"

namespace vorlent {

TypeName MimeTypeNames::typeOf(std::string_view key) {
    // The database may be asked from any thread.
    const QMimeDatabase database;
    const QString name = QStringLiteral("x.") + toolkit::displayText(key);
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    TypeName found;
    if (!type.isValid() || type.isDefault())
        return found;
    found.id = toolkit::bytesOf(type.name());
    found.comment = toolkit::bytesOf(type.comment());
    found.suffix = toolkit::bytesOf(database.suffixForFileName(name));
    if (found.suffix.empty())
        found.suffix = std::string(key);
    return found;
}

}  // namespace vorlent

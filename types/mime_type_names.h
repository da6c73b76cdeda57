#pragma once
// The type names of the shared MIME database (Qt's QMimeDatabase), found by a file's name
// alone: the contents are never read.

#include "session/types/file_types.h"

namespace vorlent {

class MimeTypeNames final : public FileTypeNames {
public:
    TypeName typeOf(std::string_view key) override;
};

}  // namespace vorlent

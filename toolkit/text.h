#pragma once
// Texts from the file system are byte strings, usually UTF-8. They are decoded here, for
// display only; anything that goes back to the file system keeps the original bytes.

#include <QString>
#include <string>
#include <string_view>

namespace vorlent::toolkit {

// Decodes UTF-8; every byte that is not part of a valid sequence shows as U+FFFD.
QString displayText(std::string_view bytes);

// UTF-8 bytes of a text the program itself made (captions, messages), never of a name that
// was displayed: a displayed name may have lost bytes to U+FFFD.
std::string bytesOf(const QString& text);

}  // namespace vorlent::toolkit

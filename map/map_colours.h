#pragma once
// The colours of the folder map. The colour wheel is shared out as the bytes are: each piece
// takes the hue in the middle of its share, within its parent's share, so that neighbours
// differ and a folder's children keep hues near its own; neighbouring siblings alternate in
// lightness, and each level further out is lighter on a light background and darker on a
// dark one. A folder's own files are a greyed shade of its
// hue, gathered small folders plain grey. The fills stay in the middle range of lightness,
// so that they stand out from a light and a dark background alike.

#include <QColor>
#include <cstddef>
#include <functional>
#include <vector>

#include "session/map/map_item.h"

namespace vorlent::map {

// The fill of every item, parents before children as both layouts list them.
std::vector<QColor> itemColours(std::size_t count,
                                const std::function<const MapItem&(std::size_t)>& item,
                                bool darkBackground);

// Black or white, whichever reads better on that fill.
QColor textColourOn(const QColor& fill);

// Whether a background (the palette's base) is dark.
bool isDark(const QColor& background);

}  // namespace vorlent::map

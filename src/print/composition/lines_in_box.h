#pragma once

#include "print/preview/draw_records.h"

namespace tq {

// A text taller than its box would run over the fields beside it (a centred
// one over the field above): on paper, as on the screen, only the lines that
// lie whole inside the box are printed. Lines are found as paper lays them
// out; a text whose ink stays in its box is left as it is.
void keepLinesInBox(TextRecord &rec);

} // namespace tq

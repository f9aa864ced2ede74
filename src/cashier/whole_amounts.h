#pragma once

#include "platform/controls/whole_amounts.h"

#include <QStringList>

namespace tq::cashier {

using tq::showAmountsWhole;

// A printed column that shows its amounts whole: its width in twips, the stored one or, when
// a text would not print whole on one line in the report's normal font, as
// wide as the widest text needs. Nothing is stored.
double printedWidthWhole(double storedTwips, const QStringList &texts);

} // namespace tq::cashier

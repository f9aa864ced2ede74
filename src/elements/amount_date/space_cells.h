#pragma once

#include "elements/amount_date/money_cells.h"

#include <QString>

#include <optional>

namespace tq {

// Kinds of the spacing box (its CtlStyle).
enum SpaceKind { SpaceAmount = 0, SpaceIdNumber = 1, SpacePostalCode = 2, SpaceCustomCode = 3 };

struct SpaceCellsInput {
  int ctlStyle = SpaceAmount;
  int numberCount = 6;
  int max = 5;
  int min = 11;
  QString proFix = QStringLiteral("×");
  bool seal = true;
};

// Cells of the box: units max..min for amounts, NumberCount for codes.
int spaceCellCount(const SpaceCellsInput &in);

// What setting a value does to the cells, as for the amount element (the
// sign is set only when an amount decides it).
using SpaceValueChange = MoneyValueChange;

// The cells for a new value: capital digits with the sealing symbol for
// amounts, the code right-aligned for the code kinds. An amount with more
// digits than reach up to the highest cell shows "*" in every cell and keeps
// its value whole.
SpaceValueChange spaceValueChange(const SpaceCellsInput &in, const QString &s);

// The cells shown for editing when the box gets the focus: plain digits
// scaled to the lowest cell for amounts (every cell "*" when they do not
// fit), the code right-aligned for ID numbers; other kinds keep their text.
QString spaceEditText(const SpaceCellsInput &in, const QString &value, const QString &text);

// The value the cells commit when the box loses the focus; nothing when the
// cells do not read as an amount (the previous value then stays).
std::optional<QString> spaceCommitValue(const SpaceCellsInput &in, const QString &text);

// A typed character at the caret. The caret is a money-unit index (max..min)
// for amounts and a cell (1..NumberCount) for codes; *moved tells whether it
// stepped one cell right. Control characters are never stored.
QString spaceTypeChar(const SpaceCellsInput &in, const QString &text, int caret, QChar c, bool *moved);

} // namespace tq

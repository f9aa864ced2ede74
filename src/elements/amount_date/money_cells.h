#pragma once

#include <QString>

#include <optional>

namespace tq {

// The twelve money units of digit cells, indexed from the highest:
// 0 十亿, 1 亿, 2 千万, 3 百万, 4 十万, 5 万, 6 千, 7 百, 8 十, 9 元, 10 角, 11 分.
constexpr int kMoneyUnitCount = 12;
constexpr int kMoneyUnitYuan = 9;
constexpr int kMoneyUnitFen = 11;

// A run of empty cells; none for a count below one.
QString blankCells(qsizetype count);

// The unit as the limit list names it ("十亿", "千万", "元").
QString moneyUnitText(int unit);
// The one character a cell header shows for the unit ("十" for 十亿).
QString moneyUnitHeader(int unit);

// Cells of units max..min; none when the pair is out of order.
inline int moneyCellCount(int max, int min) {
  return min >= max ? min - max + 1 : 0;
}

// Puts a raw text that ends at the 分 unit into the cells max..min: right
// aligned to 分, units below the lowest cell cut off, text above the
// highest cell dropped. Always exactly moneyCellCount(max, min) characters.
QString fitToMoneyCells(const QString &raw, int max, int min);

// Whether the digits of an amount ("##0.00" without sign and point) reach no
// higher than the cell max. The leading zero of an amount below one 元
// ("0.52") is not a digit that needs a cell.
bool moneyDigitsFit(const QString &digits, int max);

// What setting the amount element's value in fill-in mode does.
struct MoneyCellsInput {
  int max = 1;
  int min = 11;
  QString moneySign = QStringLiteral("￥");
  bool zeroStyle = false;
  int quota = 0;
  bool caretActive = false; // a cell is being edited
};

struct MoneyValueChange {
  bool applied = false; // false: the value was refused, nothing changes
  QString value;
  QString text;
  std::optional<bool> negative; // set only when the amount decides it
};

// The cells for a new value s. An amount with more digits than reach up to
// the highest cell shows "*" in every cell: a shortened number must never
// be printed on a cheque, and the value itself is kept whole.
MoneyValueChange moneyValueChange(const MoneyCellsInput &in, const QString &s);

// ---- Typing in the cells. Cells and the caret are counted from 1; caret 0
// means no caret. Texts are taken as n cells (padded or cut on the right).

struct MoneyEditState {
  QString text;
  int caret = 0;
};

// The cell (from 0) that the focus gives the caret: 元 when decimal cells
// follow it, else the lowest cell.
int moneyFocusCell(int max, int min);

// The caret cell for a press on cell `pressed` (from 0): a press left of the
// digits lands on the empty cell next to the highest digit.
int moneyCaretForPress(const QString &text, int pressed, int n);

// A typed character: digits enter at the caret, "." or "。" jumps to 角,
// "-" asks for the sign to flip (negativeFlip).
MoneyEditState moneyTypeChar(const MoneyEditState &state, QChar c, int n, int min, bool *negativeFlip);

// A navigation key (Qt key code): Left, Right, Delete and Backspace.
MoneyEditState moneyKeyDown(const MoneyEditState &state, int qtKey, int n, int min);

// The value the typed cells commit, or nothing when the cells are blank or
// do not read as a number (the previous value then stays).
std::optional<QString> moneyCommitValue(const QString &text, bool negative, int min);

} // namespace tq

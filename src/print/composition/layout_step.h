#pragma once

#include "print/composition/print_font_parts.h"
#include "print/preview/draw_records.h"

#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>

class QObject;

namespace tq {

class ElementRow;
class PreviewEngine;

// The kinds of element a page prints, told from the row's M控件类型.
enum class PrintedKind {
  None,
  Line,
  Rectangle,
  Label,
  EditBox,
  DropDown,
  Date,
  Amount,
  SpacingBox,
  CheckMark,
  Picture,
  Grid
};

// What an element row says about its printing, read once: a run lays the
// same rows out page after page, and only the live elements change.
struct RowSettings {
  explicit RowSettings(const ElementRow &row);

  // Whether the row's 是否打印 says "1", as a text or a number.
  static bool printed(const ElementRow &row);

  PrintedKind kind = PrintedKind::None;
  bool isPrinted = false;
  QString name;               // 控件名称
  std::int32_t foreColor = 0; // P字体颜色
  // MT1 to MT20 as numbers (a number as stored, or a text read with "." as
  // the point; nullopt for Null, an empty text or words), and whether each
  // is Null or an empty text.
  std::array<std::optional<double>, 21> mt{};
  std::array<bool, 21> mtBlank{};
  std::optional<double> screenWidth, screenHeight;                    // M宽度, M高度
  std::optional<double> printLeft, printTop, printWidth, printHeight; // p左边距 ... p高度
};

// A member of a live element by name, found in its class once: its
// property there, or a dynamic property where the class declares none.
class MemberSlot {
public:
  MemberSlot() = default;
  MemberSlot(const QObject &element, const char *name);
  QVariant read(const QObject &element) const;

private:
  const char *name_ = nullptr;
  QMetaProperty property_;
};

// The members a page reads from one live element, found once for a run.
struct LiveMembers {
  LiveMembers() = default;
  explicit LiveMembers(const QObject &element);

  using TextOf = QString (*)(const QObject &);
  // The element's Text straight from its class where the class declares it
  // (no variant in between); null: through textSlot.
  TextOf textOf = nullptr;
  // A picture's Image and a code's Symbol the same way; null: through their
  // slots.
  using ImageOf = QImage (*)(QObject &);
  ImageOf imageOf = nullptr, symbolOf = nullptr;
  MemberSlot textSlot, prtFont, prtChrSpace, showLabel, image, symbol, rows, cols;
  bool element = false; // an Element: its print box and font are read directly
  // The kinds whose shown text may differ from their Text while they are
  // edited, told from the class once.
  enum class Edited { Never, TextBox, Money, Space };
  Edited edited = Edited::Never;
};

// One element's turn in laying out a bill page: its row's settings, its
// live element, its print font, and the document the records go to. The
// kind layouts read settings through it so that every kind reads them
// alike.
class LayoutStep {
public:
  LayoutStep(const RowSettings &settings, const LiveMembers &members, QObject &element,
             const PrtFontParts &font, PreviewEngine &engine, bool sysFont)
      : settings(settings), members(members), element(element), font(font), engine(engine), sysFont(sysFont) {
  }

  // MTk as a number; nullopt when it holds none.
  std::optional<double> mt(int k) const { return settings.mt[std::size_t(k)]; }
  // MTk as a whole number (halves to even); `otherwise` when it holds none.
  int integer(int k, int otherwise = 0) const;
  // Whether MTk is Null or an empty text.
  bool blank(int k) const { return settings.mtBlank[std::size_t(k)]; }

  // Members of the live element.
  QString text() const;
  // The element's Text as it shows at rest. The Tab that commits the last
  // edit before printing puts the next element into editing, where a text
  // field shows its raw value and amount cells drop their money sign and
  // seals; the bill carries what the element shows when it is not edited.
  QString shownText() const;
  double prtLeft() const;
  double prtTop() const;
  double prtWidth() const;
  double prtHeight() const;
  QVariant member(const MemberSlot &slot) const { return slot.read(element); }
  // The picture printed (Image) and a code's symbol at one pixel per module
  // (Symbol; null for other pictures).
  QImage image() const;
  QImage symbol() const;
  // A code element's picture not made yet: image() would be its symbol()
  // stretched over *size by stretchModules (false for every other element).
  bool owedStretch(QImage *modules, QSize *size) const;

  // One character as a text, for a record of its own (a digit cell): the
  // few characters such cells print are made once and shared.
  static QString character(QChar c);

  // A text record carrying the element's print font, colour and name, the
  // step's page, no shift, no angle, top-left, wrapping, no spacing.
  TextRecord textRecord(const QString &text, double x, double y, double width, double height) const;

  const QString &name() const { return settings.name; }

  const RowSettings &settings;
  const LiveMembers &members;
  QObject &element;
  const PrtFontParts &font;
  PreviewEngine &engine;
  const bool sysFont;
  // The page the element's records go to (a continuous run has one page
  // per record; a single bill only page 0).
  std::int32_t pageNum = 0;
  // Whether the digit cells of a grid's amount column take their width from
  // the grid's horizontal print scale rather than its vertical one.
  bool gridDigitsByWidth = false;
};

} // namespace tq

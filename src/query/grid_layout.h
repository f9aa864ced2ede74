#pragma once

#include "platform/controls/sheet_cell_delegate.h"
#include "query/query_mode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
class Recordset;
} // namespace tq::db

namespace tq::query {

// What the layout reads of one element row.
struct ElementColumn {
  QString name;
  QString kind; // M控件类型
  QString mt1 = {}, mt2 = {}, mt5 = {}, mt6 = {}, mt7 = {};
  bool shown = true;
  double widthPx = 100;
};

// Where a picture column's cells take their pictures from.
enum class PictureSource {
  None,
  Path,  // each record holds a file path; the file is read into memory
  Bytes, // each record holds the picture's bytes
};

// A column's cell type, format and alignment for its element.
struct ColumnType {
  bool set = false; // false: the column keeps what the binding gave it
  SheetColumnStyle style;
  PictureSource pictures = PictureSource::None;
};

// One grid column: the field it shows and how.
struct GridColumn {
  QString field;
  QString header;
  bool hidden = false;
  int widthPx = -1; // -1: the default width
  ColumnType type;
  bool locked = false; // cells take no edits and show the locked colour
};

// What the layout reads of the template's own row.
struct LayoutHeader {
  int frozen = 0;
  double rowHeight = -1;
  QString formula;
};

struct GridLayout {
  QList<GridColumn> columns;
  int rowHeightPx = -1;
  int frozen = 0;
  QString formula;             // the template formula (batch printing only)
  QList<qint64> statusColours; // 状态属性 in table order (bill management only)
};

// Lays the query grid's columns out for the window's mode.
class GridLayoutBuilder {
public:
  // Decimal places of a number format: the characters after its first
  // ".", plus one for a "%"; a format without "." has none.
  static int decimalsOf(const QString &format);
  // The cell type of an element's column (kind first, then its settings).
  static ColumnType columnTypeFor(const ElementColumn &element);
  // The lines of a formula that assign a column: "[h]=" at the start of a
  // trimmed line, exactly. Returns the headers locked, each at most once per line.
  static QStringList formulaLockedHeaders(const QString &formula, const QStringList &headers);

  // ok (when given) says whether the read went through: a template of no
  // rows reads as empty.
  static QList<ElementColumn> readElements(db::Database &db, const QString &templateName, bool *ok = nullptr);
  static LayoutHeader readHeader(db::Database &db, const QString &templateName, bool *ok = nullptr);

  // The layout for a bound record set. What it reads of the template is
  // kept from one listing to the next (kept_template_reads.h).
  static GridLayout build(db::Database &db, QueryMode mode, const QString &templateName,
                          const db::Recordset &rs, bool groupLocked);
};

} // namespace tq::query

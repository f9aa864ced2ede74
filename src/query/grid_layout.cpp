/*
 * Turns a record set's fields and a template's stored element rows into grid columns with widths,
 * cell types, locks and visibility. build() picks a path by mode; in the listing modes a field is
 * struck off the list once placed, and whatever no element claims is added plain at the end.
 * Template data comes through kept::templateReads(), which calls readElements() and readHeader()
 * here when it has to read afresh. A failed read leaves defaults or plain columns and does not
 * stop the layout.
 */
#include "query/grid_layout.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/graphemes.h"
#include "platform/ui/program_folder.h"
#include "query/kept_template_reads.h"

#include <QPixmap>

namespace tq::query {

namespace {

constexpr double kMin = -999999999999.99;
constexpr double kMax = 999999999999.99;
// The order matters: bill management puts these columns before the element columns in this order,
// and hands out the stored widths along it.
const QString kManageColumns[] = {QStringLiteral("票据号码"), QStringLiteral("出票"), QStringLiteral("报销"),
                                  QStringLiteral("核销"), QStringLiteral("作废")};

// Text that is not a whole number, such as a blank or "1.5", gives 0. Callers that must tell this
// from a real 0 pass ok.
int whole(const QString &text, bool *ok = nullptr) {
  bool good = false;
  const int v = text.trimmed().toInt(&good);
  if (ok)
    *ok = good;
  return good ? v : 0;
}

// Two decimals with a separator give "#,##0.00"; none without one gives "0".
QString numberFormat(int decimals, bool separator) {
  QString f = separator ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (decimals > 0)
    f += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return f;
}

ColumnType numberColumn(int decimals, bool separator) {
  ColumnType t;
  t.set = true;
  t.style.kind = SheetCellKind::Number;
  t.style.numberFormat = numberFormat(decimals, separator);
  t.style.alignment = int(Qt::AlignRight | Qt::AlignVCenter);
  return t;
}

ColumnType textColumn(Qt::Alignment h, bool multiLine = true) {
  ColumnType t;
  t.set = true;
  t.style.kind = SheetCellKind::Text;
  t.style.multiLine = multiLine;
  t.style.alignment = int(h | Qt::AlignVCenter);
  return t;
}

ColumnType pictureColumn(const QString &fixedPicture, PictureSource source) {
  ColumnType t;
  t.set = true;
  t.style.kind = SheetCellKind::Picture;
  t.style.alignment = int(Qt::AlignCenter);
  t.pictures = source;
  // A fixed picture is loaded here once and shared by the column. With an empty path the style
  // gets no picture, and the source says what each record holds.
  if (!fixedPicture.isEmpty())
    t.style.picture = QPixmap(ProgramFolder::resolve(fixedPicture));
  return t;
}

// The first exact, case-sensitive match wins. The pointer leads into the caller's list and is good
// only as long as that list lives unchanged.
const ElementColumn *findElement(const QList<ElementColumn> &elements, const QString &name) {
  for (const ElementColumn &e : elements)
    if (e.name == name)
      return &e;
  return nullptr;
}

QStringList fieldNames(const db::Recordset &rs) {
  QStringList out;
  for (int i = 0; i < rs.fieldCount(); ++i)
    out << rs.fieldName(i);
  return out;
}

// Header and field are the same text, so a later search by header also finds the field.
GridColumn plain(const QString &field) {
  GridColumn c;
  c.field = field;
  c.header = field;
  return c;
}

// Element columns in the elements' order from the fields, then any field left.
void addElementColumns(GridLayout &layout, const QList<ElementColumn> &elements, QStringList &fields) {
  for (const ElementColumn &e : elements) {
    // ID is left out because build() places it itself. An element without a field in the record
    // set gets no column.
    if (e.name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 || !fields.contains(e.name))
      continue;
    // Keeps the field out of the leftover loop below, and makes a second element of the same name
    // find nothing.
    fields.removeOne(e.name);
    GridColumn c = plain(e.name);
    c.hidden = !e.shown;
    c.widthPx = int(e.widthPx);
    c.type = GridLayoutBuilder::columnTypeFor(e);
    layout.columns << c;
  }
  // Leftover fields stay visible, with the default width and no cell type of their own.
  for (const QString &f : fields)
    layout.columns << plain(f);
}

} // namespace

int GridLayoutBuilder::decimalsOf(const QString &format) {
  const int dot = int(format.indexOf(QLatin1Char('.')));
  if (dot < 0)
    return 0; // a whole-number format: counting all its characters would be nonsense
  // "0.00" gives 4 - 1 - 1 = 2. "0.00%" gives 5 - 1 - 1 + 1 = 4: the sign counts once as a
  // character and once more as the extra, which matches 0.1234 being shown as 12.34%.
  return int(format.size()) - dot - 1 + (format.contains(QLatin1Char('%')) ? 1 : 0);
}

// The first matching test decides. What matches none ends as left-aligned text, including a 图片
// whose mt6 is not 1; a 图片 with mt6 of 1 but no known mt5 and mt7 pair returns an unset type
// instead.
ColumnType GridLayoutBuilder::columnTypeFor(const ElementColumn &e) {
  const QString &k = e.kind;
  if (k == QStringLiteral("图片") && whole(e.mt6) == 1) {
    // The flags keep a blank setting from passing as 0, which would otherwise select one of the
    // cases below.
    bool ok5 = false, ok7 = false;
    const int mt5 = whole(e.mt5, &ok5), mt7 = whole(e.mt7, &ok7);
    if (ok5 && ok7 && mt5 == 0 && mt7 == 0)
      return textColumn(Qt::AlignLeft);
    if (ok5 && ok7 && mt5 == 0 && mt7 == 1)
      return pictureColumn(QString(), PictureSource::Path);
    if (ok5 && ok7 && mt5 == 1 && mt7 == 0)
      return pictureColumn(QStringLiteral("Bin/image.bmp"), PictureSource::None);
    if (ok5 && ok7 && mt5 == 1 && mt7 == 1)
      return pictureColumn(QString(), PictureSource::Bytes);
    return {};
  }
  if (k == QStringLiteral("表格"))
    return pictureColumn(QStringLiteral("Bin/表格.png"), PictureSource::None);
  if (k == QStringLiteral("检查框")) {
    ColumnType t;
    t.set = true;
    t.style.kind = SheetCellKind::Check;
    t.style.alignment = int(Qt::AlignCenter);
    // Counted in graphemes because one visible symbol can take several QChars. With any other
    // count the style keeps its own glyphs.
    if (const qsizetype n = graphemesOf(e.mt1).size(); n == 2 || n == 3)
      t.style.glyphs = e.mt1;
    return t;
  }
  if (k == QStringLiteral("日期")) {
    ColumnType t;
    t.set = true;
    t.style.kind = SheetCellKind::Date;
    t.style.dateFormat = QStringLiteral("yyyy-MM-dd");
    t.style.alignment = int(Qt::AlignCenter);
    return t;
  }
  const int mt1 = whole(e.mt1);
  // An 编辑框 with mt1 of 3 and mt2 of "#,##0.00" becomes a number column with two decimals and a
  // separator. A blank mt1 reads as 0 and fails this test, as does a 标签 with 13; both end as
  // left-aligned text.
  if ((k == QStringLiteral("标签") && mt1 > 0 && mt1 != 13) ||
      (k == QStringLiteral("编辑框") && mt1 > 0 && mt1 != 10 && mt1 != 13))
    return numberColumn(decimalsOf(e.mt2), e.mt2.contains(QLatin1Char(',')));
  if (k == QStringLiteral("编辑框") && (mt1 == 10 || mt1 == 13))
    return textColumn(Qt::AlignHCenter);
  bool ok = false;
  // Read again with the flag, since a blank mt1 on a 间隔框 must not count as the 0 that makes it an
  // amount.
  const int spacing = whole(e.mt1, &ok);
  if (k == QStringLiteral("金额明细") || (k == QStringLiteral("间隔框") && ok && spacing == 0))
    return numberColumn(2, true);
  return textColumn(Qt::AlignLeft);
}

QStringList GridLayoutBuilder::formulaLockedHeaders(const QString &formula, const QStringList &headers) {
  QStringList out;
  for (const QString &line : formula.split(QLatin1Char('\n'))) {
    const QString t = line.trimmed();
    for (const QString &h : headers) {
      // "[金额]=[数量]*[单价]" locks 金额 only, as names on the right are not looked at. Matching the
      // closing bracket keeps 金额 from matching a line for 金额合计.
      if (t.startsWith(QLatin1Char('[') + h + QStringLiteral("]="))) {
        if (!out.contains(h))
          out << h;
        break;
      }
    }
  }
  return out;
}

LayoutHeader GridLayoutBuilder::readHeader(db::Database &db, const QString &templateName, bool *ok) {
  LayoutHeader h;
  const auto rows = db.selectKept(
      QStringLiteral("SELECT 冻结列,行高,模板公式 FROM 票据模板表 WHERE 票据模板名称=?"), {templateName});
  // Separates a failed read from a template without a row; both return the same default header.
  if (ok)
    *ok = rows.has_value();
  if (rows && !rows->isEmpty()) {
    h.frozen = rows->value(0, 0).toInt();
    // A NULL height becomes -1, which build() ignores because it takes only heights above 0.
    h.rowHeight = rows->value(0, 1).isNull() ? -1 : rows->value(0, 1).toDouble();
    h.formula = rows->value(0, 2).toString();
  }
  return h;
}

QList<ElementColumn> GridLayoutBuilder::readElements(db::Database &db, const QString &templateName,
                                                     bool *ok) {
  QList<ElementColumn> out;
  // The values below are read by position, so this column list and the indexes 0 to 8 must change
  // together. The sort order becomes the order of the grid's columns.
  const auto rows =
      db.selectKept(QStringLiteral("SELECT 控件名称,M控件类型,MT1,MT2,MT5,MT6,MT7,显示,列宽 FROM 模板明细表 "
                                   "WHERE 票据模板名称=? ORDER BY 排序 ASC"),
                    {templateName});
  if (ok)
    *ok = rows.has_value();
  if (!rows)
    return out;
  for (int i = 0; i < rows->size(); ++i) {
    ElementColumn e;
    e.name = rows->value(i, 0).toString();
    e.kind = rows->value(i, 1).toString();
    e.mt1 = rows->value(i, 2).toString();
    e.mt2 = rows->value(i, 3).toString();
    e.mt5 = rows->value(i, 4).toString();
    e.mt6 = rows->value(i, 5).toString();
    e.mt7 = rows->value(i, 6).toString();
    e.shown = rows->value(i, 7).toInt() != 0;
    // A NULL width becomes 100 rather than 0, which would leave the column with no width.
    e.widthPx = rows->value(i, 8).isNull() ? 100 : rows->value(i, 8).toDouble();
    out << e;
  }
  return out;
}

GridLayout GridLayoutBuilder::build(db::Database &db, QueryMode mode, const QString &templateName,
                                    const db::Recordset &rs, bool groupLocked) {
  GridLayout layout;
  QStringList fields = fieldNames(rs);
  switch (mode) {
  case QueryMode::Query:
  case QueryMode::Batch:
  case QueryMode::Manage: {
    // A copy held for this block; elements and h refer into it and must not outlive it.
    const kept::TemplateReads reads = kept::templateReads(db, templateName);
    const QList<ElementColumn> &elements = reads.elements;
    const LayoutHeader &h = reads.header;
    // ID goes first and hidden, so the records' key is in the grid without being seen; the frozen
    // count below allows for it.
    if (fields.contains(QStringLiteral("ID"))) {
      GridColumn id = plain(QStringLiteral("ID"));
      id.hidden = true;
      layout.columns << id;
      fields.removeOne(QStringLiteral("ID"));
    }
    if (mode == QueryMode::Manage) {
      QList<int> widths;
      const auto rows =
          db.selectKept(QStringLiteral("SELECT 列宽 FROM 票据管理属性 WHERE 显示<>0 ORDER BY 排序 ASC"));
      if (rows)
        for (int i = 0; i < rows->size(); ++i)
          widths << rows->value(i, 0).toInt();
      // Counts only the columns found, so a missing field uses up no width: the second column
      // present takes the second stored width.
      int n = 0;
      for (const QString &m : kManageColumns) {
        if (!fields.contains(m))
          continue;
        fields.removeOne(m);
        GridColumn c = plain(m);
        c.type = n == 0 ? textColumn(Qt::AlignLeft, false) : textColumn(Qt::AlignHCenter, false);
        if (n < widths.size())
          c.widthPx = widths.at(n);
        ++n;
        layout.columns << c;
      }
      const auto colours = db.selectKept(QStringLiteral("SELECT 状态颜色 FROM 状态属性 ORDER BY ID"));
      if (colours)
        for (int i = 0; i < colours->size(); ++i)
          layout.statusColours << colours->value(i, 0).toLongLong();
    }
    addElementColumns(layout, elements, fields);
    if (h.rowHeight > 0)
      layout.rowHeightPx = int(h.rowHeight);
    // The stored count covers the element columns, so those placed before them are added: ID
    // alone, or ID and the five management columns. A stored 2 becomes 3, or 8 in bill management.
    layout.frozen = h.frozen + (mode == QueryMode::Manage ? 6 : 1);
    if (mode == QueryMode::Batch && !h.formula.isEmpty()) {
      layout.formula = h.formula;
      QStringList headers;
      for (const GridColumn &c : layout.columns)
        headers << c.header;
      // Columns the formula assigns take no edits. The headers are gathered after all columns are
      // in place, so leftover fields can be locked too.
      const QStringList locked = formulaLockedHeaders(h.formula, headers);
      for (GridColumn &c : layout.columns)
        c.locked = locked.contains(c.header);
    }
    break;
  }
  case QueryMode::SingleSummary: {
    const kept::TemplateReads reads = kept::templateReads(db, templateName);
    const QList<ElementColumn> &elements = reads.elements;
    for (const QString &f : fields) {
      GridColumn c = plain(f);
      QString name = f;
      // Summary fields carry a suffix the elements lack: 金额_合计 finds the element 金额, takes its
      // width and is right-aligned, while a _统计 field is centred. Without a match the width is 120
      // and the type stays unset.
      name.remove(QStringLiteral("_合计")).remove(QStringLiteral("_统计"));
      if (const ElementColumn *e = findElement(elements, name)) {
        c.widthPx = int(e->widthPx);
        c.type = textColumn(f.contains(QStringLiteral("_合计")) ? Qt::AlignRight : Qt::AlignHCenter, false);
      } else {
        c.widthPx = 120;
      }
      layout.columns << c;
    }
    if (reads.header.rowHeight > 0)
      layout.rowHeightPx = int(reads.header.rowHeight);
    break;
  }
  case QueryMode::LinkedQuery: {
    for (const QString &f : fields)
      layout.columns << plain(f);
    // The template's name comes from the first record, so without records the columns stay plain.
    if (rs.recordCount() == 0 || layout.columns.isEmpty())
      break;
    // This mode ignores templateName: the record set's first column must hold the template's name,
    // and the first record's template sets the widths and types for all rows.
    const QString t1 = rs.value(0, 0).toString();
    const kept::TemplateReads reads = kept::templateReads(db, t1);
    const QList<ElementColumn> &elements = reads.elements;
    for (int i = 0; i < layout.columns.size(); ++i) {
      GridColumn &c = layout.columns[i];
      // Starting widths, replaced where an element carries the column's name.
      c.widthPx = i == 0 ? 200 : 120;
      if (const ElementColumn *e = findElement(elements, c.header)) {
        c.widthPx = int(e->widthPx);
        c.type = columnTypeFor(*e);
      }
    }
    if (reads.header.rowHeight > 0)
      layout.rowHeightPx = int(reads.header.rowHeight);
    break;
  }
  case QueryMode::LinkedSummary:
  case QueryMode::None:
    for (const QString &f : fields)
      layout.columns << plain(f);
    break;
  }
  // Done after the switch, as the first column exists only then and batch mode assigns every lock
  // itself.
  if (groupLocked && showsSum(mode) && !layout.columns.isEmpty())
    layout.columns.first().locked = true;
  return layout;
}

} // namespace tq::query

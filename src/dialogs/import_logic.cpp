/*
 * Loads a workbook into one view per sheet and carries rows of the displayed view into a
 * recordset, a caller's callback or a newly made table. OpenWorkbook comes first; then
 * detectHeader or setHeaderOption may turn the first row into titles, MatchColumns pairs targets
 * with equal titles, and runImport or newTableImport moves the data. View rows and columns count
 * from 1, and cell() maps them to the sheet's indexes from 0. ActForm decides where rows go and
 * how blank cells are treated. Refusals are written to report.
 */
#include "dialogs/import_logic.h"

#include "data/data_table_names.h"
#include "dialogs/filter_sql_builder.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/workbook/workbook_reader.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace tq::dialogs {

// From column 27 on there are two letters, q giving the first. Subtracting 1 before the division
// keeps Z in its own group: 52 gives q = 1 and 64 + 52 - 26 = 90, so "AZ", while 53 gives q = 2
// and "BA". Two letters last up to column 702, "ZZ".
QString ImportLogic::columnLetters(int column) {
  if (column <= 26)
    return QString(QChar(64 + column));
  const int q = (column - 1) / 26;
  return QString(QChar(64 + q)) + QChar(64 + column - 26 * q);
}

bool ImportLogic::OpenWorkbook(const QString &path) {
  // Only Excel 97-2003 workbooks are read; a newer .xlsx is not one.
  workbook::WorkbookReader::Result read = workbook::WorkbookReader::read(path);
  if (read.error.code == workbook::Error::Code::TooLarge) {
    ui::warn(QStringLiteral("文件中的单元格过多，无法打开！"));
    return false;
  }
  // A workbook read without error but holding no sheet is refused too, since the views are indexed
  // by sheet_ later.
  if (!read.ok() || read.workbook.sheets.empty()) {
    // The reader's reason, so that the clerk knows what is wrong with the file.
    const QString why = read.ok() ? QStringLiteral("工作簿中没有工作表。") : read.error.message;
    ui::warn(QStringLiteral("打开文件失败！\n") + why);
    return false;
  }
  path_ = path;
  sheets_.clear();
  for (workbook::Sheet &s : read.workbook.sheets) {
    View v;
    // Made before the move below, while s still holds its columns.
    for (int c = 1; c <= s.columnCount(); ++c)
      v.headers << columnLetters(c);
    v.sheet = std::move(s);
    sheets_.push_back(std::move(v));
  }
  // A reload stays on the displayed sheet if the new workbook has one at that index.
  if (sheet_ >= int(sheets_.size()))
    sheet_ = 0;
  headerOn_ = false;
  resetRange();
  return true;
}

QString ImportLogic::sheetName(int sheet) const {
  return sheets_.at(sheet).sheet.name();
}

void ImportLogic::setDisplayedSheet(int sheet) {
  if (sheet >= 0 && sheet < int(sheets_.size()))
    sheet_ = sheet;
}

QStringList ImportLogic::headers() const {
  return sheets_.empty() ? QStringList() : sheets_.at(sheet_).headers;
}

int ImportLogic::rowCount() const {
  return sheets_.empty() ? 0 : std::max(0, sheets_.at(sheet_).sheet.rowCount() - sheets_.at(sheet_).firstRow);
}

QString ImportLogic::text(int row, int column) const {
  return cell(row, column).displayText();
}

// A row outside the view yields one shared empty cell, static because a reference is returned.
// Once a title row is taken, firstRow is 1, so view row 1 reads index 1 + 1 - 1 = 1, the sheet's
// second row.
const workbook::Cell &ImportLogic::cell(int row, int column) const {
  static const workbook::Cell empty;
  if (sheets_.empty() || row < 1 || row > rowCount() || column < 1)
    return empty;
  const View &v = sheets_.at(sheet_);
  return v.sheet.cell(v.firstRow + row - 1, column - 1);
}

void ImportLogic::setHeaderOption(bool on) {
  if (on == headerOn_ || sheets_.empty())
    return;
  if (on) {
    View &v = sheets_[sheet_];
    // With no row left to take, the headers stay as they are, yet the option still counts as on.
    if (v.firstRow < v.sheet.rowCount()) {
      for (int c = 0; c < v.headers.size(); ++c)
        v.headers[c] = v.sheet.text(v.firstRow, c);
      // The title row leaves the data: rowCount() subtracts firstRow, so a sheet of ten rows now
      // has nine.
      ++v.firstRow;
    }
    headerOn_ = true;
  } else {
    const int keep = sheet_;
    const QStringList keepSources = sources;
    // The titles have replaced the column letters, so the views are built again from the file.
    OpenWorkbook(path_);
    sheet_ = keep;
    sources = keepSources;
  }
  resetRange();
}

// One cell equal to a target is enough. For 数据录入 the search starts at column 2, so a match in
// column 1 does not count.
void ImportLogic::detectHeader() {
  if (ActForm != QStringLiteral("资料表") && ActForm != QStringLiteral("票据查询") &&
      ActForm != QStringLiteral("数据录入"))
    return;
  for (int c = firstSourceColumn(); c <= columnCount(); ++c)
    if (targets.contains(text(1, c))) {
      setHeaderOption(true);
      return;
    }
}

QStringList ImportLogic::sourceChoices() const {
  return QStringList{noSource()} + headers();
}

// Pads sources to the length of targets so that both share an index; a target without an equal
// header keeps the source it had. A mapping holds the title text, not a column number, so
// sourceColumn settles for each row which of several equally titled columns is read.
void ImportLogic::MatchColumns() {
  while (sources.size() < targets.size())
    sources << QString();
  if (ActForm != QStringLiteral("资料表") && ActForm != QStringLiteral("票据查询") &&
      ActForm != QStringLiteral("数据录入"))
    return;
  const QStringList h = headers();
  for (int k = 0; k < targets.size(); ++k)
    for (int c = firstSourceColumn(); c <= h.size(); ++c)
      if (h.at(c - 1) == targets.at(k))
        sources[k] = h.at(c - 1);
}

void ImportLogic::resetRange() {
  firstRow = QStringLiteral("1");
  lastRow = QString::number(rowCount());
}

bool ImportLogic::checkMapping() const {
  for (const QString &s : sources)
    if (!s.isEmpty())
      return true;
  ui::warn(QStringLiteral("系统检测到尚未设置导入参照关系！"));
  return false;
}

// Returns 0 when there is nothing to read, as columns count from 1. With skipEmpty, equal titles
// serve as fallbacks: if columns 2 and 5 share a title and the row is blank in 2, column 5 is
// taken, and blank in both gives 0. Without it the first such column is taken even when blank.
int ImportLogic::sourceColumn(int mapping, int row, bool skipEmpty) const {
  const QString source = sources.value(mapping);
  if (source.isEmpty() || source == noSource())
    return 0;
  const QStringList h = headers();
  for (int c = 1; c <= h.size(); ++c)
    if (h.at(c - 1) == source && (!skipEmpty || !text(row, c).isEmpty()))
      return c;
  return 0;
}

// Converts value in place, to a double for a Number column and to isoDate's text for a Date
// column. The width is tested last, so it measures the converted value.
bool ImportLogic::acceptCell(int row, int column, const db::ColumnType &type, QVariant &value) {
  const db::ColumnKind kind = type.kind();
  if (kind == db::ColumnKind::Number && value.typeId() != QMetaType::Double) {
    // Read as a typed number is read, full-width digits included.
    const std::optional<double> number = numberOf(value.toString());
    if (!number) {
      report << QStringLiteral("第%1行第%2列数据类型错误，表格要求类型为数字类型。").arg(row).arg(column);
      return false;
    }
    value = *number;
  }
  if (kind == db::ColumnKind::Date) {
    // Ten characters hold the date, so "2024-01-05 08:30" is cut to "2024-01-05" and the time is
    // dropped.
    const QString iso = FilterSqlBuilder::isoDate(value.toString().left(10));
    if (iso.isEmpty()) {
      report << QStringLiteral("第%1行第%2列数据类型错误，表格要求类型为日期类型。").arg(row).arg(column);
      return false;
    }
    value = iso;
  }
  if (db::exceedsWidth(type, value.toString())) {
    report << QStringLiteral("第%1行第%2列内容过长，表格要求不超过%3个字符。")
                  .arg(row)
                  .arg(column)
                  .arg(type.size);
    return false;
  }
  return true;
}

// True means that the run was carried out, even if each row was refused; the outcome is in report
// and the counters. False comes before any row is added: for a bad range, or when the callback or
// recordset that ActForm needs is not set.
bool ImportLogic::runImport(bool overwrite) {
  bool okFirst = false;
  bool okLast = false;
  const int first = firstRow.trimmed().toInt(&okFirst);
  const int last = lastRow.trimmed().toInt(&okLast);
  if (!okFirst || !okLast || first < 1 || last < first) {
    ui::warn(QStringLiteral("导入的行范围无效，请输入起止行号（起始行不大于结束行）。"));
    return false;
  }
  const bool table = ActForm == QStringLiteral("资料表");
  const bool query = ActForm == QStringLiteral("票据查询");
  const bool journal = ActForm == QStringLiteral("数据录入");
  if (journal) {
    if (!journalImport)
      return false;
    QList<ImportRow> rows;
    for (int r = first; r <= last; ++r) {
      ImportRow row;
      row.sheetRow = r;
      // Blank cells get no entry, so the callback sees a missing key rather than an empty text.
      for (int k = 0; k < targets.size(); ++k)
        if (const int c = sourceColumn(k, r, true); c > 0) {
          row.values.insert(targets.at(k), text(r, c));
          row.columns.insert(targets.at(k), c);
        }
      rows << row;
    }
    const ImportReport done = journalImport(overwrite, rows);
    report << done.lines;
    // Rows the callback did not count as added are refused: 10 handed over and 7 added makes 3.
    finishRun(done.added, int(rows.size()) - done.added);
    return true;
  }
  if ((!table && !query) || !recordset)
    return false;
  db::Recordset &rs = *recordset;
  // Taken before any row is added, because an overwrite later deletes this many rows from the
  // front.
  const int held = rs.recordCount();
  int runTaken = 0;
  int runRefused = 0;
  for (int r = first; r <= last; ++r) {
    // Values are gathered and checked before addRow, so a row with an unfit cell never enters the
    // recordset.
    QList<QPair<int, QVariant>> values;
    bool failed = false;
    for (int k = 0; k < targets.size(); ++k) {
      // For 票据查询 a blank cell is skipped and its field left alone; for 资料表 it goes through
      // acceptCell like any other text.
      const int c = sourceColumn(k, r, query);
      if (c == 0)
        continue;
      const int field = rs.fieldIndex(targets.at(k));
      if (field < 0)
        continue;
      QVariant value = text(r, c);
      // A number column takes the cell's number itself, not the digits the
      // sheet shows of it.
      if (const workbook::Cell &cell = this->cell(r, c);
          cell.type() == workbook::Cell::Type::Number && rs.fieldType(field).kind() == db::ColumnKind::Number)
        value = cell.numberValue();
      // A value the column cannot hold refuses its row here, where the
      // report names it, rather than the whole save later.
      if (!acceptCell(r, c, rs.fieldType(field), value)) {
        failed = true;
        // Goes on with the other cells, so that the report names each bad cell of the row.
        continue;
      }
      values << qMakePair(field, value);
    }
    if (failed) {
      ++runRefused;
      continue;
    }
    const int row = rs.addRow();
    // Done before the mapped values are written, so that a mapping to field 1 still takes effect.
    if (rs.fieldCount() > 1)
      rs.setValue(row, 1, QVariant());
    bool written = true;
    for (const auto &[field, value] : values)
      written = rs.setValue(row, field, value) && written;
    if (!written) {
      // Takes the row out again, so that no half-written one stays behind.
      rs.deleteRow(row);
      report << QStringLiteral("第%1行导入失败：%2").arg(r).arg(rs.lastError());
      ++runRefused;
      continue;
    }
    report << QStringLiteral("正在导入第%1行    成功！").arg(r);
    ++runTaken;
  }
  // The rows held give way only to rows that came in: an overwrite that
  // took nothing leaves the window's rows as they were.
  if (overwrite && runTaken > 0) {
    // Relies on addRow appending: with 5 rows held and 3 taken, indexes 0 to 4 are deleted and the
    // three new rows remain.
    QList<int> old(held);
    std::iota(old.begin(), old.end(), 0);
    rs.deleteRows(old);
  }
  finishRun(runTaken, runRefused);
  return true;
}

// The closing line shows this run alone, while taken and refused add up over runs. ResultDlg stays
// true once set, so a later run without rows does not undo it.
void ImportLogic::finishRun(int runTaken, int runRefused) {
  taken += runTaken;
  refused += runRefused;
  report << QStringLiteral("共导入%1行，%2行未导入。").arg(runTaken).arg(runRefused);
  // Only rows that came in change the window; a run that took none is no
  // success to report.
  ResultDlg = ResultDlg || taken > 0;
}

// Takes the whole displayed sheet, not firstRow to lastRow, and leaves taken, refused and
// ResultDlg alone. Names and headers are checked before the transaction starts, so a refusal there
// has written nothing.
bool ImportLogic::newTableImport(db::Database &db, const QString &name) {
  if (name.isEmpty())
    return false;
  if (!data::isUsableDataTableName(name)) {
    ui::warn(QStringLiteral("表名\"%1\"不能用作表名，请重新命名！").arg(name));
    return false;
  }
  const auto existing =
      db.select(QStringLiteral("SELECT 1 FROM 资料总表 WHERE 表名 = ? COLLATE NOCASE"), {name});
  // A name can be absent from the list and still be in use in the database, so both are searched.
  const bool physical = db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                                  {data::dataTablePhysicalName(name)})
                            .isValid();
  if ((existing && !existing->isEmpty()) || physical) {
    ui::warn(QStringLiteral("表名\"%1\"已存在，请重新命名！").arg(name));
    return false;
  }
  // The headers become column names: each must be one a column can carry.
  const QStringList h = headers();
  // The ID column is added to these, so 254 headers make a table of 255 columns.
  if (h.size() > 254) {
    ui::warn(QStringLiteral("工作表有%1列，新表最多只能有254列。").arg(h.size()));
    return false;
  }
  QSet<QString> seen;
  // With the header option off these are the column letters, and they pass through the same
  // checks.
  for (const QString &header : h) {
    if (header.trimmed().isEmpty() || header.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 ||
        !data::isUsableDataColumnName(header)) {
      ui::warn(QStringLiteral("列标题\"%1\"不能用作列名。").arg(header));
      return false;
    }
    // Compared in lower case, because SQLite takes "Name" and "name" for the same column.
    if (seen.contains(header.toLower())) {
      ui::warn(QStringLiteral("列标题\"%1\"重复，不能用作列名。").arg(header));
      return false;
    }
    seen.insert(header.toLower());
  }
  db::Transaction t(db);
  // The new table comes after the tabs the data-table window shows: a table
  // row without a 表排序 is no tab.
  const int order =
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资料总表 WHERE 列名 = 'ID' AND 表排序 IS NOT NULL"))
          .toInt();
  bool ok = t.isActive() &&
            db.exec(QStringLiteral(
                        "INSERT INTO 资料总表 (表名, 列名, 显示, 排序, 表排序) VALUES (?, 'ID', 0, 0, ?)"),
                    {name, order});
  // ID comes first, so columns.at(c) is the definition for sheet column c; the acceptCell call
  // below depends on that offset.
  QList<db::ColumnDef> columns{db::ColumnDef(QStringLiteral("ID"), db::columnType(db::JetType::Counter))};
  for (int c = 1; ok && c <= h.size(); ++c) {
    ok = db.exec(
        QStringLiteral("INSERT INTO 资料总表 (表名, 列名, 显示, 排序, 表排序) VALUES (?, ?, -1, ?, ?)"),
        {name, h.at(c - 1), c, order});
    columns << db::ColumnDef(h.at(c - 1), db::columnType(db::JetType::Text));
  }
  const QString physicalName = data::dataTablePhysicalName(name);
  ok = ok && db::createTable(db, db::TableDef(physicalName, columns, {QStringLiteral("ID")}));
  if (ok && !h.isEmpty()) {
    QStringList names;
    QStringList marks;
    // ID is left out of the insert because a Counter column gets its value from the database.
    for (const QString &header : h) {
      names << QLatin1Char('[') + header + QLatin1Char(']');
      marks << QStringLiteral("?");
    }
    db::Statement insert(db,
                         QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                             .arg(physicalName, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    ok = insert.isValid();
    for (int r = 1; ok && r <= rowCount(); ++r) {
      // A row with a cell its column cannot hold is left out and reported:
      // stored, it would refuse every later save of the row.
      QVariantList values;
      bool failed = false;
      for (int c = 1; c <= h.size(); ++c) {
        QVariant value = text(r, c);
        // acceptCell stands before the ||, so cells after a bad one are still checked and
        // reported.
        failed = !acceptCell(r, c, columns.at(c).type, value) || failed;
        values << value;
      }
      if (!failed)
        ok = insert.exec(values);
    }
  }
  // Leaving without a commit undoes the list rows, the table and its data together.
  if (!ok || !t.commit()) {
    ui::error(QStringLiteral("建表导入失败：%1").arg(db.lastError()));
    return false;
  }
  // Set after the commit, so the caller is not given the name of a table that was rolled back.
  CreatNew = name;
  return true;
}

} // namespace tq::dialogs

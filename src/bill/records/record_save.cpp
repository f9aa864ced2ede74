#include "bill/records/record_save.h"

#include "bill/records/bill_host.h"
#include "bill/records/record_load.h"
#include "bill/records/serial_numbers.h"
#include "data/account_set_check.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/query_window_state.h"
#include "data/record_column.h"
#include "data/template_stamp.h"
#include "elements/amount_date/date_value.h"
#include "platform/db/database.h"
#include "platform/db/record_table_name.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"

#include <QFile>
#include <QHash>

namespace tq::bill {

namespace {

// Columns the bill never writes: the key and the columns of bill management.
bool isReserved(const QString &column) {
  return column.compare(data::col::ID, Qt::CaseInsensitive) == 0 || RecordLoad::isManagementColumn(column);
}

QVariant dateOf(const QString &text) {
  bool ok = false;
  const QVariant v = db::toStored(db::ColumnKind::Date, text, &ok);
  return ok ? v : QVariant();
}

// The typed rule: the value as the column holds it; an empty value is
// Null, and one the column cannot hold is nothing, never a Null.
std::optional<QVariant> typed(const QString &value, db::ColumnKind kind) {
  const bool empty = value.trimmed().isEmpty();
  switch (kind) {
  case db::ColumnKind::Number:
    if (empty)
      return QVariant();
    if (const auto n = numberOf(value))
      return QVariant(*n);
    return std::nullopt;
  case db::ColumnKind::Date:
    if (empty)
      return QVariant();
    if (QVariant d = dateOf(value); !d.isNull())
      return d;
    return std::nullopt;
  case db::ColumnKind::Text:
  case db::ColumnKind::LongText:
    return QVariant(value);
  default:
    if (value.isEmpty())
      return QVariant();
    return std::nullopt;
  }
}

QString text(QObject *e, const char *property) {
  return e->property(property).toString();
}

int number(const ElementRow &row, const QString &column) {
  return row.value(column).toString().trimmed().toInt();
}

// The value of a date element in the form its column keeps.
std::optional<QVariant> dateValue(QObject *e, db::ColumnKind kind) {
  const QString value = text(e, "Value");
  if (value.trimmed().isEmpty())
    return QVariant();
  const auto kept = datevalue::keptText(value, e->property("DateStyle").toInt(), text(e, "FormatStr"));
  if (!kept)
    return std::nullopt;
  return typed(*kept, kind);
}

struct Pending {
  QList<QPair<QString, QVariant>> values;
  void set(const QString &column, const QVariant &v) {
    for (auto &p : values)
      if (p.first.compare(column, Qt::CaseInsensitive) == 0) {
        p.second = v;
        return;
      }
    values << qMakePair(column, v);
  }
};

struct Serial {
  QString element;
  QString column;
  QObject *control;
};

} // namespace

QString RecordSave::templateChangedText(const QStringList &gone) {
  const QString what =
      gone.isEmpty() ? QString() : QStringLiteral("（元素%1已删除或改名）").arg(data::listedNames(gone));
  return QStringLiteral(
             "票据窗口打开后，模板已在设计器中修改%1，票据没有保存。请关闭票据窗口后重新打开再保存！")
      .arg(what);
}

bool RecordSave::holdsValue(const QString &kind) {
  return kind == QStringLiteral("编辑框") || kind == QStringLiteral("下拉框") ||
         kind == QStringLiteral("金额明细") || kind == QStringLiteral("间隔框") ||
         kind == QStringLiteral("检查框") || kind == QStringLiteral("二维码");
}

std::optional<QVariant> RecordSave::columnValue(const QString &kind, QObject *element,
                                                db::ColumnKind column) {
  if (kind == QStringLiteral("日期"))
    return dateValue(element, column);
  if (kind == QStringLiteral("标签") && column == db::ColumnKind::Date)
    return QVariant();
  return typed(text(element, "Value"), column);
}

QVariant RecordSave::storedValue(const QString &kind, QObject *element, db::ColumnKind column) {
  // A value no column form holds is judged as the text it is, so that
  // typing one is a change of the bill.
  return columnValue(kind, element, column).value_or(QVariant(text(element, "Value")));
}

bool RecordSave::Save(BillHost &host, db::Database &db, data::QueryWindowState *query) {
  host.commitInput();
  const QString name = host.hostTemplate();

  // Overwriting needs the bill's own record in this template's record table;
  // a query window that turned to another template or table offers no Cover.
  const bool tied = host.hostBatchPrt() && host.hostRecordId() > 0 && query && query->listsRecordsOf(name);
  Mode mode = Mode::New;
  if (tied && host.hostSqlForm()) {
    mode = Mode::Cover;
  } else if (tied) {
    // A fresh answer each time; a box closed without a button is Close.
    const data::OpenAnswer answer = data::Opener::instance().openDialog(
        dialogName(), {{QStringLiteral("Value"), questionText()},
                       {QStringLiteral("BtnNew"), QStringLiteral("新增")},
                       {QStringLiteral("BtnCover"), QStringLiteral("覆盖")}});
    const QString a = answer ? answer->toString() : QString();
    if (a == QStringLiteral("New")) {
      if (host.runTemplateEvent(QStringLiteral("BeforeNew")))
        return false;
      mode = Mode::New;
    } else if (a == QStringLiteral("Cover")) {
      if (host.runTemplateEvent(QStringLiteral("BeforeCover")))
        return false;
      mode = Mode::Cover;
    } else {
      return false;
    }
  } else {
    if (host.runTemplateEvent(QStringLiteral("BeforeSave")))
      return false;
  }

  // The query window shows the clerk's own grid edits, not yet stored, and
  // its refresh after the cover would drop them: they are settled first.
  if (mode == Mode::Cover && query->hasUnsavedEdits()) {
    ui::warn(unsavedQueryText());
    return false;
  }

  if (const QString problem = db::prefixedNameProblem(data::tbl::QueryPrefix, name); !problem.isEmpty()) {
    ui::warn(problem);
    return false;
  }
  const QString table = data::tbl::QueryPrefix + name;
  QHash<QString, db::ColumnInfo> columns;
  for (const db::ColumnInfo &c : db::columns(db, table))
    columns.insert(c.name.toLower(), c);
  if (columns.isEmpty()) {
    ui::warn(QStringLiteral("找不到票据记录表[%1]！").arg(table));
    return false;
  }
  // A template changed since the form opened (an element renamed or
  // removed, a column gone or retyped) would store the bill's values
  // nowhere, or refuse them for a column the form does not know: told
  // first, as the cause.
  const auto templateChange = [&] {
    const QByteArray opened = host.openedTemplateStamp();
    if (opened.isEmpty() || data::recordShapeStamp(db, name) == opened)
      return QString();
    QStringList shown;
    for (const ElementRow &r : host.hostRows())
      shown << r.name();
    return templateChangedText(data::goneNames(shown, data::elementNames(db, name)));
  };
  if (const QString changed = templateChange(); !changed.isEmpty()) {
    ui::warn(changed);
    return false;
  }
  // A column another program redeclared since the set was opened would
  // keep the bill's values as something else, or not at all: one of
  // another family, or of another kind than its element saves.
  const auto retyped = [&](const db::ColumnInfo &c) {
    ui::warn(QStringLiteral("票据记录表[%1]的列“%2”不是本系统建立的类型，可能已被其他程序改动，票据没有保存。"
                            "请关闭账套，用备份恢复。")
                 .arg(table, c.name));
    return false;
  };
  for (const db::ColumnInfo &c : columns)
    if (c.name.compare(data::col::ID, Qt::CaseInsensitive) != 0 && !data::isRecordColumnType(c.declaredType))
      return retyped(c);
  for (const ElementRow &r : host.hostRows()) {
    const auto c = columns.constFind(r.name().toLower());
    if (c != columns.constEnd() &&
        !data::recordColumnFits(r.kind(),
                                data::recordColumnType(r.kind(), r.value(QStringLiteral("MT1")).toString(),
                                                       r.value(QStringLiteral("MT5")).toString(),
                                                       r.value(QStringLiteral("MT6")).toString(),
                                                       r.value(QStringLiteral("MT9")).toString()),
                                c->declaredType))
      return retyped(*c);
  }

  const bool overLoaded = mode == Mode::Cover && host.loadedRecordId == host.hostRecordId();
  const auto untouched = [&](const ElementRow &r, QObject *e) {
    if (!overLoaded)
      return false;
    const auto shown = host.loadedShown.constFind(r.name());
    return shown != host.loadedShown.constEnd() && *shown == RecordLoad::shownValue(r, e);
  };

  // The values of the row, element by element in the form's row order; the
  // first empty required element stops the save before anything is written.
  Pending row;
  QList<Serial> serials;
  for (const ElementRow &r : host.hostRows()) {
    QObject *e = host.hostElement(r.name());
    if (!e)
      continue;
    const QString kind = r.kind();
    if (kind == QStringLiteral("编辑框") || kind == QStringLiteral("下拉框")) {
      if (e->property("Required").toBool() && text(e, "Text").isEmpty()) {
        ui::warn(requiredText(e->objectName().remove(QStringLiteral("_Name"))));
        return false;
      }
    }
    const auto column = columns.constFind(r.name().toLower());
    if (column == columns.constEnd() || isReserved(r.name()))
      continue;
    const db::ColumnKind ck = column->kind();
    const QString col = column->name;
    // Over the record it was loaded from, an element the clerk did not
    // edit keeps its column as stored: Null stays Null, "88.50" stays
    // "88.50", whatever the element's own form of the value.
    if (untouched(r, e))
      continue;
    // A value its column cannot hold refuses the save: a shown value is
    // never stored as Null.
    const auto fitted = [&] {
      const std::optional<QVariant> v = columnValue(kind, e, ck);
      if (!v)
        ui::warn(unfitText(e->objectName().remove(QStringLiteral("_Name")), text(e, "Value"), ck));
      return v;
    };
    if (kind == QStringLiteral("标签")) {
      if (number(r, QStringLiteral("MT9")) != 1)
        continue;
      const auto v = fitted();
      if (!v)
        return false;
      row.set(col, *v);
    } else if (kind == QStringLiteral("日期")) {
      const auto v = fitted();
      if (!v)
        return false;
      row.set(col, *v);
    } else if (holdsValue(kind)) {
      const auto v = fitted();
      if (!v)
        return false;
      row.set(col, *v);
      if (kind == QStringLiteral("编辑框") && e->property("FormatType").toInt() == 10)
        serials << Serial{e->objectName().remove(QStringLiteral("_Name")), col, e};
    } else if (kind == QStringLiteral("图片")) {
      if (number(r, QStringLiteral("MT6")) != 1)
        continue;
      const QString path = text(e, "FilePath");
      if (path == QStringLiteral("嵌入图片")) {
        // The bytes the element shows: the template's own picture on a new
        // bill, the record's on a loaded one; without bytes the column is
        // left alone.
        const QByteArray bytes = e->property("ImageStream").toByteArray();
        if (!bytes.isEmpty())
          row.set(col, bytes);
      } else if (path.isEmpty()) {
        row.set(col, QVariant());
      } else if (e->property("Embed").toInt() == 0) {
        row.set(col, path);
      } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
          ui::warn(QStringLiteral("图片文件\"%1\"无法读取：%2").arg(path, f.errorString()));
          return false;
        }
        row.set(col, f.readAll());
      }
    } else if (kind == QStringLiteral("表格")) {
      row.set(col, text(e, "GridValue"));
    }
  }

  // A serial number that ran out is never stored as asterisks.
  for (const Serial &s : serials)
    if (SerialNumbers::isExhausted(text(s.control, "Value"))) {
      ui::warn(exhaustedText(s.element));
      return false;
    }

  db::Transaction transaction(db);
  if (!transaction.isActive()) {
    ui::warn(db.lastError());
    return false;
  }
  // Looked at again inside the transaction: the designer may have saved
  // the template since.
  if (const QString changed = templateChange(); !changed.isEmpty()) {
    transaction.rollback();
    ui::warn(changed);
    return false;
  }
  const QString quotedTable = db::quoteName(table);
  const QString idColumn = db::quoteName(data::col::ID);
  QStringList told;
  if (mode == Mode::New) {
    // Another bill may have taken the number since the form showed it: step
    // past the largest stored number of its shape, inside this transaction.
    for (const Serial &s : serials) {
      const QString shown = text(s.control, "Value");
      if (shown.isEmpty() || !SerialNumbers::isStored(db, table, s.column, shown))
        continue;
      const QString next =
          SerialNumbers::RunNo(SerialNumbers::largestStored(db, table, s.column, shown).value_or(shown));
      if (SerialNumbers::isExhausted(next) || next == shown) {
        transaction.rollback();
        ui::warn(exhaustedText(s.element));
        return false;
      }
      s.control->setProperty("Value", next);
      row.set(s.column, next);
      told << numberTakenText(shown, next);
    }
  } else {
    const QVariant found = db.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(quotedTable, idColumn), {host.hostRecordId()});
    if (!found.isValid()) {
      transaction.rollback();
      ui::warn(deletedText());
      return false;
    }
    // The stored bill is covered only as the form loaded it: another user's
    // change to any of its columns since then, written by this save or not,
    // refuses the cover, so that the row never mixes two clerks' bills.
    if (host.loadedRecordId != host.hostRecordId() ||
        RecordLoad::differsFromLoaded(host, RecordLoad::storedRow(db, table, host.hostRecordId()))) {
      transaction.rollback();
      ui::warn(changedText());
      return false;
    }
  }

  QStringList names;
  QVariantList params;
  for (const auto &p : row.values) {
    names << db::quoteName(p.first);
    params << p.second;
  }
  bool ok = false;
  if (mode == Mode::New) {
    if (names.isEmpty()) {
      ok = db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable));
    } else {
      QStringList marks;
      for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
      ok = db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quotedTable, names.join(u','), marks.join(u',')),
                   params);
    }
  } else {
    ok = true;
    if (!names.isEmpty()) {
      QStringList sets;
      for (const QString &n : names)
        sets << n + QStringLiteral(" = ?");
      params << host.hostRecordId();
      ok =
          db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quotedTable, sets.join(u','), idColumn),
                  params);
    }
  }
  const qint64 newId = mode == Mode::New ? db.lastInsertId() : 0;
  const qint64 savedId = mode == Mode::New ? newId : host.hostRecordId();
  // The row as it now stands, read inside the write's own transaction.
  const QVariantMap stored = ok ? RecordLoad::storedRow(db, table, savedId) : QVariantMap();
  if (!ok || !transaction.commit()) {
    const QString error = db.lastError();
    transaction.rollback();
    ui::warn(error);
    return false;
  }
  for (const QString &t : told)
    ui::info(t);
  host.lastSaveAdded = mode == Mode::New;
  // What is stored now is the base of the next save over this record.
  host.loadedRecordId = savedId;
  host.loadedRecord = stored;
  if (mode == Mode::New)
    host.loadedShown.clear();
  // The stamp tells the row's status as it stands now, another copy's
  // tick included.
  if (host.hostSqlForm() && mode == Mode::Cover)
    host.showStamp(
        stored.value(QStringLiteral("票据号码")).toString(),
        RecordLoad::stampStatus(stored.value(QStringLiteral("出票")), stored.value(QStringLiteral("报销")),
                                stored.value(QStringLiteral("核销")), stored.value(QStringLiteral("作废"))));
  for (const ElementRow &r : host.hostRows())
    if (QObject *e = host.hostElement(r.name()))
      host.loadedShown.insert(r.name(), RecordLoad::shownValue(r, e));

  if (mode == Mode::New && tied) {
    query->addTable();
    query->setMyRow(query->recordCount());
    host.setHostRecordId(newId);
    host.hostSetNavButtons();
    host.runTemplateEvent(QStringLiteral("AfterNew"));
  } else if (mode == Mode::New) {
    host.runTemplateEvent(QStringLiteral("AfterSave"));
  } else {
    query->addTable();
    host.runTemplateEvent(QStringLiteral("AfterCover"));
  }
  return true;
}

} // namespace tq::bill

/*
 * Checks the entered fields and then either creates a bill account for a template or updates an
 * existing one, as the mode given to the constructor decides. Callers set the public fields, which
 * activate() fills in change mode, and then call ok(), which validates, writes and raises
 * ResultDlg on success. Creating empties the template's record table and adds the management
 * columns in one transaction, after the checks and, where records exist, the user's consent.
 */
#include "query/bill_account_logic.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"

namespace tq::query {

BillAccountLogic::BillAccountLogic(db::Database &db, const QString &mode, const QString &cell1)
    : Cell1(cell1), db_(db), create_(mode == QStringLiteral("新建票据账户")) {
  if (!create_)
    templateName = cell1;
}

const QStringList &BillAccountLogic::managementColumns() {
  static const QStringList c{QStringLiteral("票据号码"), QStringLiteral("出票"), QStringLiteral("报销"),
                             QStringLiteral("核销"), QStringLiteral("作废")};
  return c;
}

void BillAccountLogic::activate() {
  if (create_)
    return;
  templateName = Cell1;
  // The LEFT JOIN keeps an account whose linked element is missing: its reminder days still load
  // and dueElement becomes empty. Without an account row both fields keep their previous values.
  const auto rows =
      db_.select(QStringLiteral("SELECT a.提醒日期, e.控件名称 FROM 票据账户 a LEFT JOIN 模板明细表 e "
                                "ON e.模板明细ID = a.关联控件ID WHERE a.票据模板名称=?"),
                 {Cell1});
  if (!rows || rows->isEmpty())
    return;
  reminderDays = rows->value(0, 0).toString();
  dueElement = rows->value(0, 1).toString();
}

QStringList BillAccountLogic::templateChoices() {
  QStringList out;
  const auto rows =
      db_.select(QStringLiteral("SELECT 票据模板名称 FROM 票据模板表 WHERE 票据模板名称 NOT IN "
                                "(SELECT 票据模板名称 FROM 票据账户) ORDER BY 票据模板名称 ASC"));
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

QStringList BillAccountLogic::dueElementChoices(const QString &name) {
  QStringList out;
  const auto rows = db_.select(
      QStringLiteral(
          "SELECT 控件名称 FROM 模板明细表 WHERE 票据模板名称=? AND M控件类型=? ORDER BY 模板明细ID"),
      {name, QStringLiteral("日期")});
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

QString BillAccountLogic::reminderProblem(const QString &text) {
  // Surrounding blanks are ignored: " 30 " passes, while "5.5" and an empty text get the first
  // message. Both limits, 0 and 100, are accepted.
  bool ok = false;
  const int days = text.trimmed().toInt(&ok);
  if (!ok)
    return QStringLiteral("提醒日期必须为数字！");
  if (days < 0)
    return QStringLiteral("提醒日期必须大于等于零！");
  if (days > 100)
    return QStringLiteral("提醒日期不能大于100！");
  return {};
}

QVariant BillAccountLogic::dueElementId() const {
  // If a name repeats within the template, the lowest ID wins. No match gives a null typed as
  // LongLong, so the account is stored without a linked element.
  const QVariant id =
      db_.scalar(QStringLiteral("SELECT 模板明细ID FROM 模板明细表 WHERE 票据模板名称=? AND 控件名称=? "
                                "ORDER BY 模板明细ID LIMIT 1"),
                 {templateName, dueElement});
  return id.isValid() && !id.isNull() ? id : QVariant(QMetaType(QMetaType::LongLong));
}

bool BillAccountLogic::ok() {
  // This has to come before any writing, because create() and change() convert the text with
  // toInt() and do not check the result.
  if (const QString problem = reminderProblem(reminderDays); !problem.isEmpty()) {
    ui::warn(problem);
    return false;
  }
  if (!(create_ ? create() : change()))
    return false;
  ResultDlg = true;
  return true;
}

bool BillAccountLogic::create() {
  const QString table = data::tbl::QueryPrefix + templateName;
  const bool known =
      !templateName.isEmpty() &&
      db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 票据模板表 WHERE 票据模板名称=?"), {templateName})
              .toInt() > 0;
  if (!known || !db::hasTable(db_, table)) {
    ui::warn(QStringLiteral("请选择票据模板！"));
    return false;
  }
  // The five management names are added as columns further down, so a template column already
  // using one of them would collide.
  for (const db::ColumnInfo &c : db::columns(db_, table))
    if (managementColumns().contains(c.name)) {
      ui::warn(QStringLiteral("模板中不能含有\"") + c.name + QStringLiteral("\"控件！"));
      return false;
    }
  const QString quoted = db::quoteName(table);
  // The question appears only when there are records; an empty table goes straight on. Any answer
  // but Yes stops before anything is written.
  if (db_.scalar(QStringLiteral("SELECT COUNT(ID) FROM ") + quoted).toInt() > 0 &&
      UiService::instance().messageBox(
          QStringLiteral("模板\"") + templateName +
              QStringLiteral("\"已存在数据,创建票据管理需删除所有记录后,是否继续？"),
          MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
    return false;
  // Records, account and columns change together or not at all: a failure
  // half-way must not leave a template whose records are gone but that has
  // no account, or an account without its columns.
  db::Transaction t(db_);
  bool done =
      db_.exec(QStringLiteral("DELETE FROM ") + quoted) &&
      db_.exec(QStringLiteral("INSERT INTO 票据账户 (票据模板名称, 提醒日期, 关联控件ID) VALUES (?, ?, ?)"),
               {templateName, reminderDays.trimmed().toInt(), dueElementId()});
  // After a first failure `done` short-circuits the remaining columns. The bill number gets a text
  // size of 255, the status columns 1, which fits the single "√" that BillStatus sets.
  for (const QString &c : managementColumns())
    done = done && db::addColumn(db_, table,
                                 db::ColumnDef(c, db::textType(c == managementColumns().first() ? 255 : 1)));
  if (!done || !t.commit()) {
    ui::warn(db_.lastError());
    return false;
  }
  return true;
}

bool BillAccountLogic::change() {
  if (!db_.exec(QStringLiteral("UPDATE 票据账户 SET 提醒日期=?, 关联控件ID=? WHERE 票据模板名称=?"),
                {reminderDays.trimmed().toInt(), dueElementId(), templateName})) {
    ui::warn(db_.lastError());
    return false;
  }
  return true;
}

} // namespace tq::query

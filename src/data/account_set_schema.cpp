/*
 * Describes the tables of an account set as data and builds a new set file from that description
 * and a fixed set of first rows. The column and key helpers feed makeTables, whose result
 * accountSetTables keeps for later callers; rightColumns supplies both the rights columns of the
 * users table and the administrator's values for them. createEmptyAccountSet creates the tables,
 * then inserts what shippedRows returns, in one transaction. checkAccountSet holds files of
 * kAccountSetVersion to this same list, so a table or column added here, or a column given another
 * kind, makes existing files of that version fail the check.
 */
#include "data/account_set_schema.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/password_hash.h"
#include "platform/db/sql_name.h"

#include <QFile>

namespace tq::data {

using db::ColumnDef;
using db::ColumnType;
using db::ForeignKey;
using db::IndexDef;
using db::JetType;
using db::TableDef;

namespace {

// Column helpers: name, then default (an invalid QVariant: none).
ColumnDef text(const QString &n, int size, const QVariant &def = {}) {
  return {n, db::textType(size), false, def};
}
// The third field marks the column as required, and no default is given, so an insert must name
// the column and bring a value.
ColumnDef key(const QString &n, int size) {
  return {n, db::textType(size), true};
}
ColumnDef memo(const QString &n, const QVariant &def = {}) {
  return {n, db::columnType(JetType::Memo), false, def};
}
ColumnDef lng(const QString &n, const QVariant &def = {}) {
  return {n, db::columnType(JetType::Long), false, def};
}
ColumnDef shrt(const QString &n, const QVariant &def = {}) {
  return {n, db::columnType(JetType::Integer), false, def};
}
ColumnDef dbl(const QString &n, const QVariant &def = {}) {
  return {n, db::columnType(JetType::Double), false, def};
}
ColumnDef sgl(const QString &n, const QVariant &def = {}) {
  return {n, db::columnType(JetType::Single), false, def};
}
// Yes/No defaults are passed as numbers, -1 for yes and 0 for no; the shipped rows use the same
// two values.
ColumnDef yes(const QString &n, const QVariant &def = {}) {
  return {n, db::columnType(JetType::YesNo), false, def};
}
ColumnDef date(const QString &n) {
  return {n, db::columnType(JetType::DateTime)};
}
ColumnDef blob(const QString &n) {
  return {n, db::columnType(JetType::Binary)};
}
// The element table passes col::ElementID instead of the usual name, and toElement refers to that
// column, so the two must stay alike.
ColumnDef counter(const QString &n = col::ID) {
  return {n, db::columnType(JetType::Counter)};
}

const QString kCascade = QStringLiteral("CASCADE");
const QString kEmpty = QLatin1String("");
// Shared by the M字体 and p字体 columns of an element, so both start with the same text when an insert
// leaves them out.
const QString kFontText =
    QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");

// Both actions cascade: renaming a template rewrites the name in the referring rows, and deleting
// it deletes them. SQLite carries this out only on a connection that enforces foreign keys.
ForeignKey toTemplate(const QString &column) {
  return {{column}, tbl::TemplateHeaders, {col::TemplateName}, kCascade, kCascade};
}
// The update action stays unset because the target is a counter, not a name a user edits. The
// caller picks the delete action: CASCADE drops the referring row with the element, SET NULL keeps
// the row and clears the link.
ForeignKey toElement(const QString &column, const QString &onDelete) {
  return {{column}, tbl::TemplateElements, {col::ElementID}, QString(), onDelete};
}

// After name and columns, a TableDef lists by position the key columns, the unique column sets,
// the foreign keys and the further indexes; an empty pair of braces holds the place of a part the
// table lacks. Tables are created in this order, and a table others refer to stands before them:
// folders, then templates, then elements.
QList<TableDef> makeTables() {
  QList<TableDef> t;
  t << TableDef{tbl::Version, {text(col::Ver, 10)}};

  // The four columns without a default (company, both periods, last backup date) are the four that
  // shippedRows fills, so the defaults here decide every other setting of a new set. A new column
  // needs a default here or a value there, or it starts as NULL. The last user ID of 1 fits the
  // administrator, the first row put into the empty users table.
  t << TableDef{tbl::Settings,
                {text(col::Company, 255), yes(QStringLiteral("打印后自动保存票据"), -1),
                 yes(QStringLiteral("保存后自动编号累加1"), -1), text(col::StartPeriod, 10),
                 text(col::CurrentPeriod, 10), yes(QStringLiteral("结账前备份"), -1),
                 text(QStringLiteral("备份周期"), 10, QStringLiteral("7")),
                 yes(QStringLiteral("退出提醒备份"), -1), text(QStringLiteral("备份路径"), 255, kEmpty),
                 yes(QStringLiteral("允许最小化到任务栏"), 0), lng(col::LastUserID, 1),
                 date(col::LastBackupDate), yes(QStringLiteral("导出模板"), -1),
                 dbl(QStringLiteral("资料表行高"), 20)}};

  QList<ColumnDef> users{counter(),
                         key(col::UserName, 50),
                         text(col::UserPassword, 255),
                         {col::RememberPassword, db::columnType(JetType::YesNo), true, 0},
                         {col::AutoLogin, db::columnType(JetType::YesNo), true, 0}};
  // A user inserted without naming the rights gets 0 for those the editor writes and -1 for the
  // others, so a right the editor does not write is granted rather than lost.
  for (const RightColumn &r : rightColumns())
    users << ColumnDef{r.name, db::columnType(JetType::YesNo), true, r.editorWritten ? 0 : -1};
  // The unique set makes SQLite keep an index on the user name, which gives the check at open
  // something to compare the listed users with.
  t << TableDef{tbl::Users, users, {}, {{col::UserName}}};

  t << TableDef{tbl::Folders, {key(col::Folder, 50), lng(col::Order, 0)}, {col::Folder}};

  // The folder column is not required, but a name in it must exist in the folder table. Deleting a
  // folder deletes its templates, and through toTemplate also their elements and the other rows
  // that refer to them; renaming a folder only rewrites the column.
  t << TableDef{tbl::TemplateHeaders,
                {text(col::Folder, 50),
                 key(col::TemplateName, 50),
                 blob(QStringLiteral("背景图片")),
                 yes(QStringLiteral("打印背景"), 0),
                 dbl(QStringLiteral("缩放背景"), 100),
                 blob(QStringLiteral("模板图标")),
                 text(QStringLiteral("文件路径"), 255, kEmpty),
                 yes(QStringLiteral("嵌入"), -1),
                 yes(QStringLiteral("空白背景"), 0),
                 lng(QStringLiteral("背景颜色"), 16777215),
                 dbl(QStringLiteral("页宽"), 0),
                 dbl(QStringLiteral("页高"), 0),
                 lng(QStringLiteral("像素宽"), 0),
                 lng(QStringLiteral("像素高"), 0),
                 dbl(QStringLiteral("右移"), 0),
                 dbl(QStringLiteral("下移"), 0),
                 yes(QStringLiteral("侧向"), 0),
                 text(QStringLiteral("打印机名称"), 255, kEmpty),
                 text(QStringLiteral("纸张大小"), 255, kEmpty),
                 text(QStringLiteral("进纸位置"), 10, QStringLiteral("靠左")),
                 memo(QStringLiteral("模板公式"), kEmpty),
                 memo(QStringLiteral("模板代码"), kEmpty),
                 lng(QStringLiteral("冻结列"), 0),
                 dbl(QStringLiteral("行高"), 20),
                 text(QStringLiteral("模板版本"), 10, QStringLiteral("17")),
                 text(QStringLiteral("模板种类"), 50, kEmpty),
                 dbl(QStringLiteral("连续纸误差"), 0)},
                {col::TemplateName},
                {},
                {{{col::Folder}, tbl::Folders, {col::Folder}, kCascade, kCascade}}};

  QList<ColumnDef> elements{counter(col::ElementID),
                            key(col::TemplateName, 50),
                            key(col::ElementName, 50),
                            text(col::ElementKind, 10),
                            lng(QStringLiteral("M左边距")),
                            lng(QStringLiteral("M顶边距")),
                            lng(QStringLiteral("M宽度")),
                            lng(QStringLiteral("M高度")),
                            text(QStringLiteral("M字体"), 255, kFontText),
                            lng(QStringLiteral("M字体颜色"), 0),
                            lng(QStringLiteral("M边框颜色"), 14001492),
                            lng(QStringLiteral("M背景颜色"), 16777215),
                            lng(QStringLiteral("M焦点颜色"), 16777215),
                            shrt(QStringLiteral("M显示边框"), 1),
                            shrt(QStringLiteral("M背景样式"), 0),
                            memo(QStringLiteral("M预置数据"), kEmpty),
                            shrt(QStringLiteral("M加锁"), 0),
                            shrt(QStringLiteral("M只读"), 0),
                            shrt(QStringLiteral("M可见"), 1),
                            shrt(QStringLiteral("M启用"), 1),
                            shrt(QStringLiteral("M必填"), 0)};
  // Gives MT1 to MT20. The account set check selects MT1, MT5, MT6 and MT9 by name to work out the
  // column type of an element, so those names must not change.
  for (int i = 1; i <= 20; ++i)
    elements << memo(QStringLiteral("MT%1").arg(i));
  elements << blob(QStringLiteral("MImage")) << memo(QStringLiteral("Mmemo"))
           << shrt(QStringLiteral("p是否打印"), 1) << shrt(QStringLiteral("p文本控制"), 0)
           << text(QStringLiteral("p字体"), 255, kFontText) << lng(QStringLiteral("P字体颜色"), 0)
           << text(QStringLiteral("p字符间隔"), 255,
                   QStringLiteral("0")) // one number, or a date's list of part widths
           << shrt(QStringLiteral("p文字方向"), 0) << dbl(QStringLiteral("p宽度"), 0)
           << dbl(QStringLiteral("p高度"), 0) << dbl(QStringLiteral("p顶边距"), 0)
           << dbl(QStringLiteral("p左边距"), 0) << text(QStringLiteral("关联表名"), 255, kNone)
           << text(QStringLiteral("关联列名"), 255, kNone) << shrt(QStringLiteral("默认分组"), 1)
           << text(QStringLiteral("分组"), 255, kNone) << lng(QStringLiteral("TAB"))
           << lng(QStringLiteral("ZOrder"), -1) << shrt(QStringLiteral("回车转下一控件"), 0)
           << shrt(QStringLiteral("新开票重置"), 1) << memo(QStringLiteral("运行代码"), kEmpty)
           << yes(col::Shown, -1) << dbl(col::Width, 100) << lng(col::Order) << yes(col::Classification, 0);
  // An element name may recur in another template but not within one. The TAB index is not unique,
  // so two elements of a template may hold the same TAB value.
  t << TableDef{tbl::TemplateElements,
                elements,
                {},
                {{col::TemplateName, col::ElementName}},
                {toTemplate(col::TemplateName)},
                {{QStringLiteral("模板明细表_TAB"), {col::TemplateName, QStringLiteral("TAB")}}}};

  // The index on the printer name is not unique, so one printer can have several schemes.
  t << TableDef{tbl::PrinterSchemes,
                {counter(), text(QStringLiteral("打印机名称"), 255), yes(QStringLiteral("默认"), 0),
                 lng(QStringLiteral("纸张编号"), 9),
                 text(QStringLiteral("进纸方向"), 10, QStringLiteral("正向")),
                 text(QStringLiteral("进纸位置"), 10, QStringLiteral("靠左")), lng(QStringLiteral("份数"), 1),
                 sgl(QStringLiteral("档板位置"), 10), dbl(QStringLiteral("顶边距"), 14),
                 dbl(QStringLiteral("左边距"), 29), dbl(QStringLiteral("连续纸误差"), 0)},
                {},
                {},
                {},
                {{QStringLiteral("打印方案表_打印机名称"), {QStringLiteral("打印机名称")}}}};

  // The window key is the table's key, so a window has at most one page setup and a second insert
  // for it fails.
  t << TableDef{tbl::PageSetups,
                {key(col::WindowKey, 255), shrt(QStringLiteral("横向"), 0),
                 text(QStringLiteral("打印机"), 255, kEmpty), sgl(QStringLiteral("上"), 10),
                 sgl(QStringLiteral("下"), 10), sgl(QStringLiteral("左"), 10), sgl(QStringLiteral("右"), 10),
                 shrt(QStringLiteral("纸张"), 9), lng(QStringLiteral("页宽"), 0),
                 lng(QStringLiteral("页高"), 0)},
                {col::WindowKey}};

  // The template name is the key, so a template has at most one account. Deleting the linked
  // element only clears 关联控件ID and the account stays; deleting the template removes the account.
  t << TableDef{
      tbl::BillAccounts,
      {key(col::TemplateName, 50), lng(QStringLiteral("提醒日期"), 10), lng(QStringLiteral("关联控件ID"))},
      {col::TemplateName},
      {},
      {toTemplate(col::TemplateName), toElement(QStringLiteral("关联控件ID"), QStringLiteral("SET NULL"))}};

  t << TableDef{tbl::BillMgmt, {counter()}};

  t << TableDef{tbl::BillMgmtColumns,
                {key(col::ElementName, 10), yes(col::Shown, -1), dbl(col::Width), lng(col::Order)},
                {col::ElementName}};

  t << TableDef{tbl::StatusColours,
                {counter(), text(QStringLiteral("状态名称"), 20), lng(QStringLiteral("状态颜色"))},
                {},
                {{QStringLiteral("状态名称")}}};

  // No foreign key ties these rows to their template, and the same holds for the linked query
  // schemes below. Renaming or deleting a template leaves the names here as they are, so code that
  // does so has to update them itself.
  t << TableDef{tbl::SummarySchemes,
                {counter(), text(col::WindowKey, 50), text(col::TemplateName, 50), text(col::SchemeName, 50),
                 text(col::ColumnName, 64), shrt(QStringLiteral("分组"), 0),
                 text(QStringLiteral("汇总类型"), 10)}};

  t << TableDef{tbl::LinkedQuerySchemes,
                {counter(), text(col::SchemeName, 50), text(col::TemplateName, 50), text(col::ColumnName, 64),
                 lng(QStringLiteral("控件名称ID"))}};

  // The row goes with its template or with its element, whichever is deleted first, so no sort
  // rule is left pointing at a missing element.
  t << TableDef{
      tbl::QuerySort,
      {counter(), text(col::TemplateName, 50), lng(QStringLiteral("控件名称ID")), text(col::Order, 4)},
      {},
      {},
      {toTemplate(col::TemplateName), toElement(QStringLiteral("控件名称ID"), kCascade)}};

  t << TableDef{tbl::FilterSchemes,
                {counter(), text(col::WindowKey, 255), text(col::SchemeName, 50),
                 text(QStringLiteral("关联"), 4), text(QStringLiteral("内容"), 64),
                 text(QStringLiteral("比较关系"), 4), text(QStringLiteral("比较值"), 255)}};

  // A row joins two templates and one element of each, so it has four foreign keys. Losing any one
  // of the four deletes the row, since half a link has no use.
  t << TableDef{tbl::AssociationSchemes,
                {counter(), text(QStringLiteral("原票据"), 50), text(QStringLiteral("关联票据"), 50),
                 lng(QStringLiteral("原票据控件ID")), lng(QStringLiteral("关联目的控件ID"))},
                {},
                {},
                {toTemplate(QStringLiteral("原票据")), toTemplate(QStringLiteral("关联票据")),
                 toElement(QStringLiteral("原票据控件ID"), kCascade),
                 toElement(QStringLiteral("关联目的控件ID"), kCascade)}};

  // One row per column of a data table. The pair is unique, so the same column name may appear in
  // different tables.
  t << TableDef{tbl::DataTableCatalogue,
                {counter(), text(col::TableName, 50), text(col::ColumnName, 64), yes(col::Shown, -1),
                 yes(QStringLiteral("无重复"), 0), dbl(col::Width, 100), lng(col::Order),
                 yes(QStringLiteral("保护"), 0), yes(col::Classification, 0), lng(QStringLiteral("表排序"))},
                {},
                {{col::TableName, col::ColumnName}}};

  // Refers to the catalogue row by its ID, so renaming a column there keeps its sort rule, while
  // deleting the catalogue row deletes the rule.
  t << TableDef{tbl::DataTableSort,
                {counter(), text(col::TableName, 50), lng(QStringLiteral("列名ID")), text(col::Order, 4)},
                {},
                {},
                {{{QStringLiteral("列名ID")}, tbl::DataTableCatalogue, {col::ID}, QString(), kCascade}}};

  // The pair of window and column name is unique, so a grid that shows the same heading twice
  // needs two names, as 借贷方向1 and 借贷方向2 in the daily reports.
  t << TableDef{tbl::ColumnProps,
                {counter(), text(col::WindowKey, 50), text(col::ColumnName, 50), dbl(col::Width),
                 yes(col::Shown, -1), text(QStringLiteral("数据类型"), 10), lng(col::Order)},
                {},
                {{col::WindowKey, col::ColumnName}}};

  // The account code is unique, yet the cashier rows repeat it as plain text without a foreign
  // key, so the database does not carry a changed code over to them.
  t << TableDef{tbl::CashierAccounts,
                {counter(), text(QStringLiteral("账户类别"), 10), text(col::AccountCode, 20),
                 text(QStringLiteral("账户名称"), 100), text(QStringLiteral("币别"), 10),
                 text(QStringLiteral("开户银行"), 100), text(QStringLiteral("银行账号"), 50),
                 dbl(QStringLiteral("日记账启用期初余额")), dbl(QStringLiteral("对账单启用期初余额")),
                 dbl(QStringLiteral("日记账调整后余额")), dbl(QStringLiteral("对账单调整后余额")),
                 date(QStringLiteral("启用日期")), text(QStringLiteral("启用"), 1, kEmpty)},
                {},
                {{col::AccountCode}}};

  // The first index suits a search for one account and one window over a date range: the two
  // columns compared for equality come first and the date last. A search by period alone cannot
  // use it, hence the second index.
  t << TableDef{
      tbl::CashierRows,
      {counter(), text(col::WindowKey, 10), text(col::AccountCode, 20), dbl(QStringLiteral("会计期间")),
       lng(QStringLiteral("序号")), date(QStringLiteral("日期")), text(QStringLiteral("凭证字"), 10),
       lng(QStringLiteral("凭证号")), text(QStringLiteral("摘要"), 255), text(QStringLiteral("结算方式"), 50),
       text(QStringLiteral("结算号"), 50), dbl(QStringLiteral("借方金额")), dbl(QStringLiteral("贷方金额")),
       text(QStringLiteral("备注"), 255), text(QStringLiteral("制单人"), 50),
       text(QStringLiteral("审核"), 1, kEmpty), text(QStringLiteral("过账"), 1, kEmpty),
       text(QStringLiteral("勾对"), 1)},
      {},
      {},
      {},
      {{QStringLiteral("出纳凭证_账户"), {col::AccountCode, col::WindowKey, QStringLiteral("日期")}},
       {QStringLiteral("出纳凭证_会计期间"), {QStringLiteral("会计期间")}}}};

  for (const QString &list : {tbl::VoucherWords, tbl::SettlementMethods})
    t << TableDef{list, {counter(), text(QStringLiteral("项目名称"), 50), lng(col::Order)}};

  // These columns have no defaults, so the shipped row has to give a value for all six.
  t << TableDef{tbl::ReconcileSettings,
                {yes(QStringLiteral("日期相同")), yes(QStringLiteral("摘要相同")),
                 yes(QStringLiteral("结算方式相同")), yes(QStringLiteral("结算号相同")),
                 yes(QStringLiteral("左右排列")), yes(QStringLiteral("上下排列"))}};
  return t;
}

// The cashier grids' column settings: window, then "name type/width" items
// (D 日期, R 实数, I 整数, B 是/否, T 文本), shown, in this order.
struct ColumnPropsEntry {
  // Stored as the window key exactly as written, inner spaces included: 银行对账单 and 银行对账单 - 银行对账 are
  // separate keys with their own columns.
  const char16_t *window;
  // Split at a comma followed by one space, then at the first space within an item, so a column
  // name may contain neither. Where a list runs over several literals, each but the last must end
  // with that separator, or two items merge into one.
  const char16_t *items;
};
const ColumnPropsEntry kColumnProps[] = {
    {u"出纳初始数据",
     u"账户代码 T/80, 账户名称 T/140, 币别 T/60, 开户银行 T/140, 银行账号 T/150, 日记账启用期初余额 R/120, "
     u"对账单启用期初余额 R/120, 银收企未收 R/100, 银付企未付 R/100, 企收银未收 R/100, 企付银未付 R/100, "
     u"日记账调整后余额 R/120, 对账单调整后余额 R/120, 启用日期 D/85, 启用 B/40"},
    {u"银行期初未达账",
     u"审核 B/40, 过账 B/40, 日期 D/85, 凭证字号 T/70, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方 R/100, "
     u"贷方 R/100, 制单人 T/70, 勾对 B/40"},
    {u"企业期初未达账",
     u"日期 D/85, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方 R/100, 贷方 R/100, 制单人 T/70, 勾对 B/40"},
    {u"现金日记账",
     u"审核 B/40, 过账 B/40, 日期 D/85, 凭证字号 T/70, 摘要 T/200, 借方金额 R/100, 贷方金额 R/100, "
     u"借贷方向 T/40, 余额 R/110, 制单人 T/70, 备注 T/150"},
    {u"银行日记账",
     u"审核 B/40, 过账 B/40, 勾对 B/40, 日期 D/85, 凭证字号 T/70, 摘要 T/200, 结算方式 T/80, 结算号 T/90, "
     u"借方金额 R/100, 贷方金额 R/100, 借贷方向 T/40, 余额 R/110, 制单人 T/70, 备注 T/150"},
    {u"银行对账单",
     u"勾对 B/40, 日期 D/85, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方金额 R/100, 贷方金额 R/100, "
     u"借贷方向 T/40, 余额 R/110, 制单人 T/70, 备注 T/150"},
    {u"现金日报表",
     u"账户代码 T/80, 账户名称 T/140, 借贷方向1 T/40, 上日余额 R/110, 本日借方 R/110, 本日贷方 R/110, "
     u"借贷方向2 T/40, 本日余额 R/110, 借方笔数 I/60, 贷方笔数 I/60"},
    {u"银行存款日报表",
     u"账户代码 T/80, 账户名称 T/140, 开户银行 T/140, 银行账号 T/150, 借贷方向1 T/40, 上日余额 R/110, "
     u"本日借方 R/110, 本日贷方 R/110, 借贷方向2 T/40, 本日余额 R/110, 借方笔数 I/60, 贷方笔数 I/60"},
    {u"银行对账日报表",
     u"账户代码 T/80, 账户名称 T/140, 开户银行 T/140, 银行账号 T/150, 借贷方向1 T/40, 上日余额 R/110, "
     u"本日借方 R/110, 本日贷方 R/110, 借贷方向2 T/40, 本日余额 R/110, 借方笔数 I/60, 贷方笔数 I/60"},
    {u"资金月报表",
     u"账户代码 T/80, 账户名称 T/140, 借贷方向1 T/40, 期初余额 R/110, 本期借方 R/110, 本期贷方 R/110, "
     u"借贷方向2 T/40, 期末余额 R/110, 借方笔数 I/60, 贷方笔数 I/60"},
    {u"银行存款余额调节表",
     u"企业项目 T/160, 企业日期 D/85, 企业结算方式 T/80, 企业结算号 T/90, 企业金额 R/100, "
     u"银行项目 T/160, 银行日期 D/85, 银行凭证字号 T/70, 银行结算方式 T/80, 银行结算号 T/90, 银行金额 R/100"},
    {u"长期未达账",
     u"日期 D/85, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方 R/100, 贷方 R/100, 制单人 T/70"},
    {u"银行对账单 - 银行对账",
     u"勾对 B/40, 日期 D/85, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方金额 R/100, 贷方金额 R/100, "
     u"制单人 T/70"},
    {u"银行日记账 - 银行对账",
     u"勾对 B/40, 日期 D/85, 凭证字号 T/70, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方金额 R/100, "
     u"贷方金额 R/100, 制单人 T/70"},
    {u"现金日记账录入",
     u"序号 I/40, 日期 D/85, 凭证字 T/60, 凭证号 I/60, 摘要 T/200, 借方金额 R/100, 贷方金额 R/100, "
     u"备注 T/150, 制单人 T/70"},
    {u"银行日记账录入",
     u"序号 I/40, 日期 D/85, 凭证字 T/60, 凭证号 I/60, 摘要 T/200, 结算方式 T/80, 结算号 T/90, "
     u"借方金额 R/100, 贷方金额 R/100, 备注 T/150, 制单人 T/70"},
    {u"银行对账单录入",
     u"序号 I/40, 日期 D/85, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方金额 R/100, 贷方金额 R/100, "
     u"备注 T/150, 制单人 T/70"},
    {u"银行期初未达账录入",
     u"序号 I/40, 日期 D/85, 凭证字 T/60, 凭证号 I/60, 摘要 T/200, 结算方式 T/80, 结算号 T/90, "
     u"借方金额 R/100, 贷方金额 R/100, 制单人 T/70"},
    {u"企业期初未达账录入",
     u"序号 I/40, 日期 D/85, 摘要 T/200, 结算方式 T/80, 结算号 T/90, 借方金额 R/100, 贷方金额 R/100, "
     u"制单人 T/70"},
};

// The result is stored in 数据类型. T has no case of its own and falls to the default, so a mistyped
// letter in the table above silently gives a text column too.
QString dataTypeName(QChar code) {
  switch (code.unicode()) {
  case 'D':
    return QStringLiteral("日期");
  case 'R':
    return QStringLiteral("实数");
  case 'I':
    return QStringLiteral("整数");
  case 'B':
    return QStringLiteral("是/否");
  default:
    return QStringLiteral("文本");
  }
}

} // namespace

// The names become column names of the users table, so they must differ from each other and from
// the other columns there. Built once, on first call; the returned reference stays valid while the
// program runs.
const QList<RightColumn> &rightColumns() {
  static const QList<RightColumn> rights = [] {
    QList<RightColumn> r;
    const char16_t *editor[] = {u"票据打印",          u"票据查询_修改",     u"票据查询_删除",
                                u"票据查询_导入",     u"票据查询_导出",     u"票据查询_汇总",
                                u"票据查询_连续套打", u"票据设计_模板属性", u"票据设计_模板公式",
                                u"票据设计_模板代码", u"票据设计_智能定位", u"票据设计_新增",
                                u"票据设计_删除",     u"票据设计_直线",     u"票据设计_矩形",
                                u"票据设计_按钮",     u"票据设计_标签",     u"票据设计_编辑框",
                                u"票据设计_日期",     u"票据设计_下拉框",   u"票据设计_金额明细",
                                u"票据设计_间隔框",   u"票据设计_检查框",   u"票据设计_条形码",
                                u"票据设计_图片",     u"票据设计_表格",     u"批量套打_新增",
                                u"批量套打_修改",     u"批量套打_删除",     u"批量套打_导入",
                                u"批量套打_导出",     u"批量套打_汇总",     u"批量套打_连续套打",
                                u"多票联查",          u"资料表_新增表",     u"资料表_修改表",
                                u"资料表_删除表",     u"资料表_新增列",     u"资料表_修改列",
                                u"资料表_删除列",     u"资料表_新增行",     u"资料表_修改行",
                                u"资料表_删除行",     u"资料表_导入",       u"资料表_导出",
                                u"资料表_数据优化",   u"资料表_保护",       u"新建票夹",
                                u"删除票夹",          u"导入模板",          u"导出模板",
                                u"新建票据",          u"剪切票据",          u"复制票据",
                                u"粘贴票据",          u"删除票据",          u"重命名",
                                u"模板搜索",          u"票据登记",          u"领用票据",
                                u"报销票据",          u"核销票据",          u"作废票据",
                                u"新建票据账户",      u"修改票据账户",      u"删除票据账户",
                                u"设置状态属性",      u"现金日记账",        u"银行日记账",
                                u"银行对账单",        u"现金盘点",          u"银行对账",
                                u"出纳结账",          u"账户管理",          u"基础资料",
                                u"出纳账表",          u"新建账套",          u"账套备份",
                                u"账套恢复",          u"账套整理",          u"账套设置",
                                u"在线升级"};
    for (const char16_t *n : editor)
      r << RightColumn{QString::fromUtf16(n), true};
    // Marked as not written by the editor, which gives their columns the default -1 in the users
    // table.
    for (const char16_t *n : {u"票据查询", u"资料表", u"票据设计"})
      r << RightColumn{QString::fromUtf16(n), false};
    return r;
  }();
  return rights;
}

// Built on first use rather than at program start, so the namespace constants above are normally
// ready when makeTables reads them. Later calls return the same list.
const QList<TableDef> &accountSetTables() {
  static const QList<TableDef> tables = makeTables();
  return tables;
}

// Values stand in the order of the columns named beside them, since the insert binds by position.
// A column not named takes its table default. None of the tables filled here has a foreign key, so
// the order of the entries is free. The password hash comes ready from the caller and is stored as
// given.
QList<ShippedRows> shippedRows(const QDate &today, const QString &adminPasswordHash) {
  QList<ShippedRows> out;
  out << ShippedRows{tbl::Version, {col::Ver}, {{kAccountSetVersion}}};

  // For 5 March 2024 this gives 2024年03月, eight characters, within the ten of the period columns.
  // Both periods start alike, and the backup date is written as 2024-03-05.
  const QString period = today.toString(QStringLiteral("yyyy年MM月"));
  out << ShippedRows{
      tbl::Settings,
      {col::Company, col::StartPeriod, col::CurrentPeriod, col::LastBackupDate},
      {{QStringLiteral("本单位"), period, period, today.toString(QStringLiteral("yyyy-MM-dd"))}}};

  ShippedRows admin{
      tbl::Users, {col::UserName, col::UserPassword, col::RememberPassword, col::AutoLogin}, {}};
  // These four values match the four columns named above; the loop then adds a column and its
  // value together, so both lists keep the same length.
  QVariantList adminRow{kAdministrator, adminPasswordHash, 0, 0};
  // The administrator gets -1 for every right explicitly, because the default of the editor's
  // rights is 0.
  for (const RightColumn &r : rightColumns()) {
    admin.columns << r.name;
    adminRow << -1;
  }
  admin.rows << adminRow;
  out << admin;

  out << ShippedRows{tbl::Folders, {col::Folder, col::Order}, {{QStringLiteral("常用票据"), 1}}};

  ShippedRows mgmt{tbl::BillMgmtColumns, {col::ElementName, col::Shown, col::Width, col::Order}, {}};
  int order = 1;
  for (const char16_t *n : {u"票据号码", u"出票", u"报销", u"核销", u"作废"}) {
    // Only the first column, 票据号码, is 120 wide; the four after it are 40. The order runs from 1 to
    // 5.
    mgmt.rows << QVariantList{QString::fromUtf16(n), -1, order == 1 ? 120 : 40, order};
    ++order;
  }
  out << mgmt;

  out << ShippedRows{tbl::StatusColours,
                     {QStringLiteral("状态名称"), QStringLiteral("状态颜色")},
                     {{QStringLiteral("空白票"), 16777215},
                      {QStringLiteral("出票"), 16445930},
                      {QStringLiteral("报销"), 14352383},
                      {QStringLiteral("核销"), 13103070},
                      {QStringLiteral("作废"), 13752282},
                      {QStringLiteral("到期"), 12307451}}};

  ShippedRows props{
      tbl::ColumnProps,
      {col::WindowKey, col::ColumnName, col::Width, col::Shown, QStringLiteral("数据类型"), col::Order},
      {}};
  for (const ColumnPropsEntry &entry : kColumnProps) {
    // The order starts again at 1 for each window and follows the item's place in its list, so
    // moving an item there changes the column order of new sets.
    int n = 1;
    for (const QString &item : QString::fromUtf16(entry.items).split(QStringLiteral(", "))) {
      // For the item 账户代码 T/80 the part before the space is the name 账户代码, and the rest, T/80,
      // goes to typeWidth.
      const QString name = item.section(QLatin1Char(' '), 0, 0);
      const QString typeWidth = item.section(QLatin1Char(' '), 1);
      // In T/80 the first character picks the type name and the text from the third on is the
      // width, 80. A width that is not a number becomes 0, and an item without a space would leave
      // nothing for at(0) to read.
      props.rows << QVariantList{QString::fromUtf16(entry.window), name, typeWidth.mid(2).toDouble(), -1,
                                 dataTypeName(typeWidth.at(0)),    n++};
    }
  }
  out << props;

  ShippedRows words{tbl::VoucherWords, {QStringLiteral("项目名称"), col::Order}, {}};
  int i = 0;
  // Numbered from 0, as the settlement methods below are, while grid columns count from 1.
  for (const char16_t *w : {u"记", u"收", u"付", u"转"})
    words.rows << QVariantList{QString::fromUtf16(w), i++};
  out << words;

  ShippedRows methods{tbl::SettlementMethods, {QStringLiteral("项目名称"), col::Order}, {}};
  i = 0;
  for (const char16_t *m : {u"现金", u"现金支票", u"转账支票", u"电汇", u"信汇", u"银行汇票", u"银行本票",
                            u"商业汇票", u"委托收款", u"托收承付", u"网银转账", u"其他"})
    methods.rows << QVariantList{QString::fromUtf16(m), i++};
  out << methods;

  // The four matching rules start off. Of the two arrangements 左右排列 is on and 上下排列 off; they are
  // stored as separate columns, so nothing in the table keeps them opposite.
  out << ShippedRows{tbl::ReconcileSettings,
                     {QStringLiteral("日期相同"), QStringLiteral("摘要相同"), QStringLiteral("结算方式相同"),
                      QStringLiteral("结算号相同"), QStringLiteral("左右排列"), QStringLiteral("上下排列")},
                     {{0, 0, 0, 0, -1, 0}}};
  return out;
}

// True only when the tables and rows are committed and the file is compacted and closed. After a
// failure past the create step the file is removed, so no half-built set remains to be opened. The
// date is passed in rather than read from the clock, so the caller decides the starting period.
bool createEmptyAccountSet(const QString &path, const QString &databasePassword, const QDate &today,
                           QString *error) {
  // Returns false so that a caller can report and leave in one statement. A null error pointer is
  // accepted, and on success the text is left untouched.
  auto failed = [&](const QString &why) {
    if (error)
      *error = why;
    return false;
  };
  db::Database d;
  // A failed create returns before the removal code below, so whatever stands at the path is left
  // alone.
  if (!d.create(path, databasePassword))
    return failed(d.lastError());
  bool ok = true;
  {
    // Tables and rows share one transaction, which keeps them together and avoids a commit for
    // each row. The block ends its life before compact and close are called.
    db::Transaction t(d);
    // Once a step has failed, ok keeps the later ones from running, though the loops go on to
    // their end.
    for (const TableDef &def : accountSetTables())
      ok = ok && db::createTable(d, def);
    // The tables must exist by now, since the insert is prepared even before its first row is run.
    for (const ShippedRows &s : shippedRows(today, db::hashPassword(QString()))) {
      QStringList cols, marks;
      for (const QString &c : s.columns) {
        // Names and marks grow together, so there is one placeholder for each column; two columns
        // give two quoted names and the marks ?, ?. Values are bound rather than written into the
        // SQL.
        cols << db::quoteName(c);
        marks << QStringLiteral("?");
      }
      db::Statement st(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(db::quoteName(s.table), cols.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", "))));
      // The statement is prepared once per table and run again for each row; a row must hold as
      // many values as there are columns.
      for (const QVariantList &row : s.rows)
        ok = ok && st.exec(row);
    }
    // After any failure commit is not called, so nothing written so far is kept.
    ok = ok && t.commit();
  }
  const QString why = d.lastError();
  ok = ok && d.compact();
  // Closed on both outcomes and before the removal, because Windows does not delete a file that is
  // still open.
  d.close();
  if (!ok) {
    QFile::remove(path);
    // SQLite keeps these two files beside a database in write-ahead mode. Left behind, they could
    // be taken as belonging to a new file of the same name.
    for (const char *suffix : {"-wal", "-shm"})
      QFile::remove(path + QLatin1String(suffix));
    return failed(why);
  }
  return true;
}

} // namespace tq::data

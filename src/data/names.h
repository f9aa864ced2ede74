#pragma once

#include <QString>

// Names of the account set's tables and of the columns code uses often.
// They are data (the file keeps them), so they stay in the system's language.
namespace tq::data {

namespace tbl {
inline const QString Version = QStringLiteral("VER");
inline const QString Settings = QStringLiteral("账套设置");
inline const QString Users = QStringLiteral("系统登录表");
inline const QString Folders = QStringLiteral("票据种类表");
inline const QString TemplateHeaders = QStringLiteral("票据模板表");
inline const QString TemplateElements = QStringLiteral("模板明细表");
inline const QString PrinterSchemes = QStringLiteral("打印方案表");
inline const QString PageSetups = QStringLiteral("页面设置");
inline const QString BillAccounts = QStringLiteral("票据账户");
inline const QString BillMgmt = QStringLiteral("票据管理");
inline const QString BillMgmtColumns = QStringLiteral("票据管理属性");
inline const QString StatusColours = QStringLiteral("状态属性");
inline const QString SummarySchemes = QStringLiteral("汇总方案");
inline const QString LinkedQuerySchemes = QStringLiteral("多票联查");
inline const QString QuerySort = QStringLiteral("查询排序");
inline const QString FilterSchemes = QStringLiteral("过滤方案");
inline const QString AssociationSchemes = QStringLiteral("关联方案");
inline const QString DataTableCatalogue = QStringLiteral("资料总表");
inline const QString DataTableSort = QStringLiteral("资料排序");
inline const QString ColumnProps = QStringLiteral("列属性");
inline const QString CashierAccounts = QStringLiteral("账户管理");
inline const QString CashierRows = QStringLiteral("出纳凭证");
inline const QString VoucherWords = QStringLiteral("凭证字");
inline const QString SettlementMethods = QStringLiteral("结算方式");
inline const QString ReconcileSettings = QStringLiteral("对账设置");

// Per-template and per-data-table families: prefix + name.
inline const QString QueryPrefix = QStringLiteral("票据查询_");
inline const QString BatchPrefix = QStringLiteral("批量套打_");
inline const QString DataTablePrefix = QStringLiteral("资料表_");
} // namespace tbl

namespace col {
inline const QString ID = QStringLiteral("ID");
inline const QString Ver = QStringLiteral("Ver");
inline const QString TemplateName = QStringLiteral("票据模板名称");
inline const QString Folder = QStringLiteral("票据种类");
inline const QString ElementID = QStringLiteral("模板明细ID");
inline const QString ElementName = QStringLiteral("控件名称");
inline const QString ElementKind = QStringLiteral("M控件类型");
inline const QString UserName = QStringLiteral("用户名称");
inline const QString UserPassword = QStringLiteral("用户密码");
inline const QString RememberPassword = QStringLiteral("记住密码");
inline const QString AutoLogin = QStringLiteral("自动登录");
inline const QString WindowKey = QStringLiteral("所属窗体");
inline const QString SchemeName = QStringLiteral("方案名称");
inline const QString TableName = QStringLiteral("表名");
inline const QString ColumnName = QStringLiteral("列名");
inline const QString Shown = QStringLiteral("显示");
inline const QString Width = QStringLiteral("列宽");
inline const QString Order = QStringLiteral("排序");
inline const QString Classification = QStringLiteral("分类");
inline const QString Company = QStringLiteral("单位名称");
inline const QString StartPeriod = QStringLiteral("启用期间");
inline const QString CurrentPeriod = QStringLiteral("当前期间");
inline const QString LastUserID = QStringLiteral("最后登录用户ID");
inline const QString LastBackupDate = QStringLiteral("最后备份日期");
inline const QString AccountCode = QStringLiteral("账户代码");
} // namespace col

// The built-in user, who cannot be deleted or renamed.
inline const QString kAdministrator = QStringLiteral("系统管理员");
// The version an account set of this system carries in VER.Ver.
inline const QString kAccountSetVersion = QStringLiteral("2017");
// File name of the shipped account set in the program folder.
inline const QString kShippedAccountSet = QStringLiteral("账套.P17");
// "No choice" as stored.
inline const QString kNone = QStringLiteral("<无>");

} // namespace tq::data

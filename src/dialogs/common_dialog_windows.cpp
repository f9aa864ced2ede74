/*
 * Hands the opener a handler for each grid dialog. A handler builds its dialog from the request,
 * runs it with exec(), which blocks until the dialog closes, and packs the outcome into a
 * QVariant. Sort, filter, column properties and import need the session's database and answer
 * nullopt when no session is open; replace works without one. The dialogs are locals of their
 * handlers, so results have to be copied out before the handler returns.
 */
#include "dialogs/common_dialog_windows.h"

#include "data/opener.h"
#include "data/session.h"
#include "dialogs/frm_common_column_props.h"
#include "dialogs/frm_common_filter.h"
#include "dialogs/frm_common_import.h"
#include "dialogs/frm_common_replace.h"
#include "dialogs/frm_common_sort.h"
#include "platform/db/recordset.h"

namespace tq::dialogs {

namespace {

// Asked again on each opening, because the session may be opened, closed or changed after
// registration. The pointer is borrowed from the session, which has to stay open while the dialog
// runs.
db::Database *sessionDb() {
  data::Session &session = data::Session::current();
  return session.isOpen() ? &session.db() : nullptr;
}

// The caller's schemes are kept under its key: the argument "Key" when the
// caller gives one, else its mode and name (mode, " - ", name). The
// caption is only shown.
QString keyOf(const data::OpenRequest &r) {
  // A "Key" argument that is present but empty counts as not given and falls back to the mode and
  // name.
  const QString key = r.arguments.value(QStringLiteral("Key")).toString();
  return !key.isEmpty() ? key : data::templateCaption(r.mode, r.name);
}

} // namespace

// Stores the handlers and opens nothing. The lambdas capture nothing, so what they use comes from
// the request or from the session at the time of the call.
void registerCommonDialogs() {
  data::Opener &opener = data::Opener::instance();
  opener.registerWindow(QStringLiteral("Frm公共_排序"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    db::Database *db = sessionDb();
    if (!db)
      return std::nullopt;
    FrmCommon_Sort dialog(*db, keyOf(r), r.arguments.value(QStringLiteral("Columns")).toStringList(),
                          r.parent);
    dialog.exec();
    return QVariant(dialog.DialogResult());
  });
  opener.registerWindow(QStringLiteral("Frm公共_过滤"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    db::Database *db = sessionDb();
    if (!db)
      return std::nullopt;
    // Columns come with their type codes when the opener knows them;
    // otherwise they are text (202), as every data-table column is.
    const QStringList names = r.arguments.value(QStringLiteral("Columns")).toStringList();
    const QVariantList types = r.arguments.value(QStringLiteral("ColumnTypes")).toList();
    QList<FilterColumn> columns;
    // Names and type codes pair up by position: three names with the types 5 and 7 give a number,
    // a date and, for the third, 202.
    for (int i = 0; i < names.size(); ++i)
      columns << FilterColumn{names.at(i), i < types.size() ? types.at(i).toInt() : 202};
    FrmCommon_Filter dialog(*db, keyOf(r), columns, r.parent);
    dialog.exec();
    // The dialog copies the built filter into its result in ok(), after every check has passed, so
    // callers should look at "DialogResult" before they use the SQL entries.
    return QVariant(QVariantMap{{QStringLiteral("DialogResult"), dialog.DialogResult},
                                {QStringLiteral("SqlResult"), dialog.SqlResult},
                                {QStringLiteral("RunSql"), dialog.result.runSql},
                                {QStringLiteral("BoundSql"), dialog.result.boundSql},
                                {QStringLiteral("BoundParams"), dialog.result.params},
                                {QStringLiteral("Conditions"), dialog.result.conditions}});
  });
  opener.registerWindow(QStringLiteral("Frm公共_替换"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    // Any mode other than "查找", an empty one included, passes true here.
    FrmCommon_Replace dialog(r.mode != QStringLiteral("查找"),
                             r.arguments.value(QStringLiteral("Columns")).toStringList(), r.parent);
    dialog.exec();
    return QVariant(QVariantMap{{QStringLiteral("DialogResult"), dialog.DialogResult},
                                {QStringLiteral("FindTxt"), dialog.FindTxt},
                                {QStringLiteral("ReplaceTxt"), dialog.ReplaceTxt},
                                {QStringLiteral("ColStr"), dialog.ColStr},
                                {QStringLiteral("MatchStr"), dialog.MatchStr},
                                {QStringLiteral("ColReplace"), dialog.ColReplace}});
  });
  opener.registerWindow(QStringLiteral("Frm公共_列属性"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    db::Database *db = sessionDb();
    if (!db)
      return std::nullopt;
    FrmCommon_ColumnProps dialog(*db, keyOf(r), r.parent);
    dialog.exec();
    return QVariant(dialog.DialogResult());
  });
  opener.registerWindow(QStringLiteral("Frm公共_导入"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    db::Database *db = sessionDb();
    if (!db)
      return std::nullopt;
    FrmCommon_Import dialog(*db, r.parent);
    ImportLogic &logic = dialog.logic();
    // The mode stands in when the argument is absent; an argument that is present but empty stays
    // empty.
    logic.ActForm = r.arguments.value(QStringLiteral("ActForm"), r.mode).toString();
    // Presence decides, not content: an empty "Targets" list still wins over "Columns".
    logic.targets = r.arguments.contains(QStringLiteral("Targets"))
                        ? r.arguments.value(QStringLiteral("Targets")).toStringList()
                        : r.arguments.value(QStringLiteral("Columns")).toStringList();
    // The pointer travels through the QVariant as a plain integer, so no type check protects it:
    // the caller must pass the address of a live db::Recordset as quintptr. Without the argument
    // the integer is 0 and the pointer null.
    logic.recordset =
        reinterpret_cast<db::Recordset *>(r.arguments.value(QStringLiteral("Recordset")).value<quintptr>());
    if (r.arguments.contains(QStringLiteral("Import")))
      logic.journalImport = r.arguments.value(QStringLiteral("Import")).value<ImportSink>().import;
    // start() runs after the logic's fields are filled and before exec() blocks; a new argument
    // has to be set above this line.
    dialog.start();
    dialog.exec();
    // The journal entry window reads a bare ResultDlg.
    if (logic.ActForm == QStringLiteral("数据录入"))
      return QVariant(logic.ResultDlg);
    return QVariant(QVariantMap{{QStringLiteral("CreatNew"), logic.CreatNew},
                                {QStringLiteral("ResultDlg"), logic.ResultDlg},
                                {QStringLiteral("Taken"), logic.taken},
                                {QStringLiteral("Refused"), logic.refused}});
  });
}

} // namespace tq::dialogs

#include "datatables/data_table_windows.h"

#include "data/opener.h"
#include "data/session.h"
#include "datatables/frm_bill_data_tables.h"
#include "datatables/frm_bill_reorder_folders.h"

#include <QGuiApplication>
#include <QScreen>

namespace tq {

namespace {

const QString kWindow = QStringLiteral("Frm票据打印_资料表");

data::OpenAnswer openDataTables(const data::OpenRequest &r) {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return std::nullopt;
  FrmBill_DataTables window(session.db(), r.parent);
  // Only a request for a data table names one; the main page's task opens
  // the window on its first table.
  const QString named = r.kind == data::OpenRequest::Kind::DataTable ? r.name : QString();
  window.SelTab = r.arguments.value(QStringLiteral("SelTab"), named).toString();
  window.RowNoEdit = r.arguments.contains(QStringLiteral("RowNoEdit"))
                         ? r.arguments.value(QStringLiteral("RowNoEdit")).toBool()
                         : r.mode == QStringLiteral("选择");
  window.Load();
  if (window.RowNoEdit) {
    // A picker opens at its normal size, in the middle of the screen.
    window.resize(918, 589);
    if (QScreen *screen = QGuiApplication::primaryScreen())
      window.move(screen->availableGeometry().center() - window.rect().center());
  } else {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  }
  window.exec();
  return QVariant(window.ResultDlg);
}

// The reorder dialog for whoever asks, in the request's mode ("重排票夹" or
// "重排资料表"), or from the main page's task its command; a request in the
// caption form alone (no mode) names the mode by that. The caption is only
// shown.
data::OpenAnswer openReorder(const data::OpenRequest &r) {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return std::nullopt;
  QString mode = r.mode;
  if (mode.isEmpty())
    mode = r.arguments.value(QStringLiteral("Command")).toString();
  if (mode.isEmpty())
    mode = r.caption;
  FrmBill_ReorderFolders dialog(session.db(), mode.isEmpty() ? QStringLiteral("重排票夹") : mode, r.parent);
  if (!r.caption.isEmpty())
    dialog.setWindowTitle(r.caption);
  dialog.exec();
  // The folder (or table) selected when it closed with OK; empty otherwise.
  return QVariant(dialog.DialogResult() ? dialog.ResultItem() : QString());
}

} // namespace

void registerDataTableWindows() {
  data::Opener::instance().registerWindow(kWindow, openDataTables);
  data::Opener::instance().registerWindow(QStringLiteral("Frm票据打印_重排票夹"), openReorder);
}

} // namespace tq

#include "app/startup.h"

#include "admin/admin_windows.h"
#include "app/app_windows.h"
#include "app/frm_login.h"
#include "app/mdi_frm.h"
#include "app/qt_translation.h"
#include "bill/bill_windows.h"
#include "datatables/data_table_windows.h"
#include "designer/designer_windows.h"
#include "cashier/cashier_windows.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QIcon>

namespace tq {

int runApplication(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TalvorQuorvex"));
  QApplication::setWindowIcon(programIcon());
  installFontSubstitutions();
  installQtTranslation();
  registerAppWindows();
  bill::registerBillWindows();
  registerDataTableWindows();
  designer::registerDesignerWindows();
  cashier::registerCashierWindows();
  admin::registerAdminWindows();

  // The program starts in the login window; nothing runs before it.
  FrmLogin &login = FrmLogin::instance();
  int code = 0;
  switch (login.Load()) {
  case FrmLogin::LoadResult::Refused:
    FrmLogin::destroyInstance();
    return 1;
  case FrmLogin::LoadResult::LoggedIn:
    break;
  case FrmLogin::LoadResult::Shown:
    // Cancel before any login ends the program.
    QObject::connect(&login, &QDialog::rejected, &app, [] {
      if (!MDIFrm::existing() || !MDIFrm::existing()->isLoaded())
        QApplication::quit();
    });
    login.show();
    break;
  }
  code = app.exec();
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  return code;
}

} // namespace tq

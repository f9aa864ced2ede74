#include "app/startup.h"

#include "admin/admin_windows.h"
#include "app/app_windows.h"
#include "app/frm_login.h"
#include "app/login_account_open.h"
#include "app/mdi_frm.h"
#include "app/qt_translation.h"
#include "app/single_instance.h"
#include "app/startup_prefetch.h"
#include "bill/bill_windows.h"
#include "bill/query_window_link.h"
#include "cashier/cashier_windows.h"
#include "data/opener.h"
#include "data/query_window_state.h"
#include "datatables/data_table_windows.h"
#include "designer/designer_windows.h"
#include "dialogs/common_dialog_windows.h"
#include "library/library_windows.h"
#include "platform/ui/guarded_paste.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"
#include "query/query_windows.h"

#include <QApplication>
#include <QIcon>

namespace tq {

namespace {
// The bill form sees the query window through its own link; the query
// window publishes its mode and template in data/, and the link hands them
// on as they are.
class QueryCaptionLink : public bill::QueryWindowLink {
public:
  QString caption() const override {
    const data::QueryWindowState *q = data::QueryWindowState::current();
    return q ? data::templateCaption(q->mode(), q->templateName()) : QString();
  }
  QString mode() const override {
    const data::QueryWindowState *q = data::QueryWindowState::current();
    return q ? q->mode() : QString();
  }
  QString templateName() const override {
    const data::QueryWindowState *q = data::QueryWindowState::current();
    return q ? q->templateName() : QString();
  }
};
} // namespace

void prepareProgram() {
  QApplication::setApplicationName(QStringLiteral("TalvorQuorvex"));
  installFontSubstitutions();
  installPasteGuard();
  installChineseLocale();
  installQtTranslation();
  registerAppWindows();
  bill::registerBillWindows();
  registerDataTableWindows();
  designer::registerDesignerWindows();
  cashier::registerCashierWindows();
  admin::registerAdminWindows();
  query::registerQueryWindows();
  dialogs::registerCommonDialogs();
  library::registerLibraryWindows();
  static QueryCaptionLink queryCaption;
  bill::QueryWindowLink::setCurrent(&queryCaption);
}

int runApplication(int argc, char **argv) {
  installChineseSystemLocale();
  // The running-copy check goes on while the login window is built; the
  // window's load waits for its answer before it opens anything.
  SingleInstance::program().startTryLock();
  // So does reading the font configuration, a good part of the start, which
  // the window's first text waits for.
  startFontConfiguration();
  QApplication app(argc, argv);
  // And filling the font database from it, and the pictures of the login
  // window.
  startFontDatabase();
  prefetchProgramIcon();
  prefetchPicture(FrmLogin::backgroundPath(), "png");
  prepareProgram();
  // While the font configuration is still being read: the SQLite driver and
  // the account set the login window opens.
  loadDatabaseDriver();
  openLoginAccountAhead(ProgramFolder::path());
  finishFontConfiguration();

  // The program starts in the login window: nothing is shown before it.
  FrmLogin &login = FrmLogin::instance();
  // Every window's icon, read while the login window was built.
  QApplication::setWindowIcon(programIcon());
  int code = 0;
  switch (login.Load()) {
  case FrmLogin::LoadResult::Refused:
    dropLoginAccountAhead();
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
  dropLoginAccountAhead();
  FrmLogin::destroyInstance();
  MDIFrm::destroyInstance();
  return code;
}

} // namespace tq

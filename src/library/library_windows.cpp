#include "library/library_windows.h"

#include "data/opener.h"
#include "data/session.h"
#include "library/frm_bill_online_templates.h"

namespace tq::library {

namespace {

// The online template window, new for each visit: it lists the templates
// for FindText and imports downloads into Folder; its answer is the name of
// the last template imported (empty when none).
data::OpenAnswer openOnlineTemplates(const data::OpenRequest &r) {
  data::Session &session = data::Session::current();
  if (!session.isOpen())
    return std::nullopt;
  FrmBill_OnlineTemplates window(session.db(), r.parent);
  window.logic().FindText = r.arguments.value(QStringLiteral("FindText")).toString();
  window.logic().Folder = r.arguments.value(QStringLiteral("Folder")).toString();
  window.Load();
  window.exec();
  return QVariant(window.logic().ResultText);
}

} // namespace

void registerLibraryWindows() {
  data::Opener::instance().registerWindow(FrmBill_OnlineTemplates::windowName(), openOnlineTemplates);
}

} // namespace tq::library

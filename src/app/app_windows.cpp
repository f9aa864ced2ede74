/*
 * Connects this area to data::Opener: three callbacks let other areas act on the main windows, and
 * handlers registered by window name run a dialog and hand back its answer. The callbacks look
 * their window up when called, so registration may come before those windows exist.
 */
#include "app/app_windows.h"

#include "app/frm_common_message_box.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "data/opener.h"
#include "print/print_windows.h"

namespace tq {

void registerAppWindows() {
  data::Opener &opener = data::Opener::instance();
  // Windows on a template read their caption from the main window while they load.
  data::Opener::setLoadCaptionSink([](const QString &caption) {
    if (MDIFrm *main = MDIFrm::existing())
      main->setLoadCaption(caption);
  });
  // Without a main page there is nothing to close, which counts as success.
  data::Opener::setTemplateWindowsCloser([](const QString &templateName) {
    MainFrm *page = MainFrm::existing();
    return !page || page->closeTemplateWindows(templateName);
  });
  data::Opener::setBillOverviewSink([] {
    if (MainFrm *page = MainFrm::existing())
      page->AddManager();
  });
  // Arguments left out arrive as empty text, and ask() then keeps the standard captions.
  opener.registerWindow(QStringLiteral("Frm公共_消息框"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    return QVariant(FrmCommon_MessageBox::ask(r.arguments.value(QStringLiteral("Value")).toString(),
                                              r.arguments.value(QStringLiteral("BtnNew")).toString(),
                                              r.arguments.value(QStringLiteral("BtnCover")).toString(),
                                              r.parent));
  });
  opener.registerWindow(QStringLiteral("FrmAbout"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    FrmAbout about(r.parent);
    about.exec();
    return std::nullopt;
  });
  registerPrintWindows();
}

} // namespace tq

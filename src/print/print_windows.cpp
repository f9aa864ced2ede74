#include "print/print_windows.h"

#include "data/opener.h"
#include "data/session.h"
#include "print/preview/document_printer.h"
#include "print/preview/frm_preview.h"
#include "print/preview/report_preview.h"
#include "print/settings/frm_custom_paper.h"
#include "print/settings/frm_print_offset.h"
#include "print/settings/frm_print_settings.h"

namespace tq {

void registerPrintWindows() {
  data::Opener &opener = data::Opener::instance();
  opener.registerWindow(
      QStringLiteral("Frm票据打印_打印设置"), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // The template is the request's name; the caption is only shown.
        const QString caption = r.caption.isEmpty() ? PrintSettings::kCaptionPrefix + r.name : r.caption;
        return QVariant(FrmPrintSettings::run(r.name, caption, r.parent));
      });
  opener.registerWindow(
      QStringLiteral("Frm票据打印_预览移动"), [](const data::OpenRequest &r) -> data::OpenAnswer {
        FrmPrintOffset dialog(r.parent);
        dialog.offset().TopValue = r.arguments.value(QStringLiteral("TopValue")).toDouble();
        dialog.offset().LeftValue = r.arguments.value(QStringLiteral("LeftValue")).toDouble();
        dialog.exec();
        if (!dialog.offset().ResultDlg)
          return std::nullopt;
        return QVariant(QVariantMap{{QStringLiteral("TopValue"), dialog.offset().TopValue},
                                    {QStringLiteral("LeftValue"), dialog.offset().LeftValue}});
      });
  opener.registerWindow(QStringLiteral("FrmPreview"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    // A report comes with its own engine; a bill's preview fills the shared one.
    PreviewEngine *handed = handedEngine(r.arguments);
    // What the preview shows comes from the engine its caller filled; the
    // request's caption is only shown.
    PreviewEngine &engine = handed ? *handed : PreviewEngine::instance();
    if (r.arguments.value(QStringLiteral("NowPrint")).toBool()) {
      // 打印 prints the report (print dialog, then the printer) without the preview.
      engine.PrintDlg = DocumentPrinter(engine).PrintDoc();
    } else {
      FrmPreview window(engine, data::Session::current().db(), r.parent);
      if (!r.caption.isEmpty())
        window.setWindowTitle(r.caption);
      window.setWindowState(Qt::WindowMaximized);
      window.exec();
    }
    return QVariant(QVariantMap{{QStringLiteral("PrintDlg"), engine.PrintDlg},
                                {QStringLiteral("ModifyNote"), engine.ModifyNote}});
  });
  opener.registerWindow(QStringLiteral("FrmCustomPaper"), [](const data::OpenRequest &r) -> data::OpenAnswer {
    FrmCustomPaper dialog(r.parent);
    dialog.exec();
    return QVariant(dialog.form().ResultDlg);
  });
}

} // namespace tq

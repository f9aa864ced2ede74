#include "print/preview/report_preview.h"

#include "data/opener.h"
#include "print/preview/preview_engine.h"

namespace tq {

void showReportPreview(PreviewEngine &engine, bool nowPrint, QWidget *parent) {
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("FrmPreview");
  r.mode = QStringLiteral("报表");
  r.caption = engine.Caption;
  r.parent = parent;
  r.arguments = {{QStringLiteral("NowPrint"), nowPrint},
                 {QStringLiteral("Engine"), QVariant::fromValue(reinterpret_cast<quintptr>(&engine))}};
  data::Opener::instance().open(r);
}

} // namespace tq

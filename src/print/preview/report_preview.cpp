/*
 * Passes the caller's engine to the preview window through the opener's argument map as an integer
 * holding its address, and turns that integer back into a pointer on the receiving side.
 */
#include "print/preview/report_preview.h"

#include "data/opener.h"
#include "print/preview/preview_engine.h"

namespace tq {

namespace {
const QString kEngine = QStringLiteral("Engine");
const QString kNowPrint = QStringLiteral("NowPrint");
} // namespace

void showReportPreview(PreviewEngine &engine, bool nowPrint, QWidget *parent) {
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("FrmPreview");
  r.mode = QStringLiteral("报表");
  r.caption = engine.Caption;
  r.parent = parent;
  // Only the address travels, so the engine must stay alive until open returns.
  r.arguments = {{kNowPrint, nowPrint}, {kEngine, QVariant::fromValue(reinterpret_cast<quintptr>(&engine))}};
  data::Opener::instance().open(r);
}

PreviewEngine *handedEngine(const QVariantMap &arguments) {
  const auto it = arguments.constFind(kEngine);
  if (it == arguments.constEnd())
    return nullptr;
  return reinterpret_cast<PreviewEngine *>(it->value<quintptr>());
}

} // namespace tq

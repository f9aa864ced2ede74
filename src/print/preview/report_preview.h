#pragma once

#include <QVariantMap>

class QWidget;

namespace tq {

class PreviewEngine;

// Hands a laid-out report to the preview window, which shows it (or, with
// nowPrint, prints it at once: the print dialog, then the printer) and
// returns when it closes. The engine is the caller's own; the preview shows
// that one, never what another window left in the shared engine.
void showReportPreview(PreviewEngine &engine, bool nowPrint, QWidget *parent);

// The engine a hand-over carries in its arguments ("Engine"); null when the
// request carries none (a bill preview, which fills the shared engine).
PreviewEngine *handedEngine(const QVariantMap &arguments);

} // namespace tq

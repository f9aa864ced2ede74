#pragma once

class QWidget;

namespace tq {

class PreviewEngine;

// Hands a laid-out report to the preview window, which shows it (or, with
// nowPrint, prints it at once) and returns when it closes.
void showReportPreview(PreviewEngine &engine, bool nowPrint, QWidget *parent);

} // namespace tq

#pragma once

#include "print/preview/preview_engine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::test {

// The caption the query window gives the preview of its report.
inline const QString kReportCaption = QStringLiteral("打印预览 - 票据查询 - 发票");

// A report as its callers build it: one header per column, then the cells
// column by column, each column's rows in order. Cell texts are "r<row>c<col>".
inline void fillReport(PreviewEngine &engine, const QList<float> &widths, int rows, float rowHeight = 300,
                       QStringList headers = {}) {
  engine.Caption = kReportCaption;
  engine.BeginReport(QStringLiteral("发票查询"), rows, rowHeight, QStringLiteral("账户：基本户"));
  for (qsizetype c = 0; c < widths.size(); ++c)
    engine.DrawColHeader(c < headers.size() ? headers[c] : QStringLiteral("列%1").arg(c), widths[c], 0);
  for (qsizetype c = 0; c < widths.size(); ++c)
    for (int r = 0; r < rows; ++r)
      engine.DrawCell(QStringLiteral("r%1c%2").arg(r).arg(c), r, std::int32_t(c), 0, 0);
}

} // namespace tq::test

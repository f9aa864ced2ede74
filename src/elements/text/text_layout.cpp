#include "elements/text/text_layout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace tq {

int cellHeight(const QFont &font) { return QFontMetrics(font).height(); }

WrappedText wrapText(const QString &text, const QFont &font, int width) {
  WrappedText out;
  out.lineHeight = cellHeight(font);
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString &para : paragraphs) {
    if (para.isEmpty()) {
      out.lines.append(QString());
      continue;
    }
    QTextLayout layout(para, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid())
        break;
      line.setLineWidth(qMax(1, width));
      out.lines.append(para.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
  }
  return out;
}

void drawWrapped(QPainter &painter, const WrappedText &wrapped, const QRect &rect, Qt::Alignment align) {
  painter.save();
  painter.setClipRect(rect);
  int y = rect.top();
  for (const QString &line : wrapped.lines) {
    if (y + wrapped.lineHeight > rect.bottom() + 1)
      break; // a line that would show only in part is left out
    QString shown = line;
    while (shown.endsWith(QLatin1Char(' ')))
      shown.chop(1);
    painter.drawText(QRect(rect.left(), y, rect.width(), wrapped.lineHeight),
                     int(align | Qt::AlignTop) | Qt::TextSingleLine, shown);
    y += wrapped.lineHeight;
  }
  painter.restore();
}

} // namespace tq

#include "elements/text/text_layout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <climits>

namespace tq {

int cellHeight(const QFont &font) {
  return QFontMetrics(font).height();
}

namespace {

// Longer than any line of any box: 4096 characters of the narrowest glyphs
// are still wider than a screen.
constexpr qsizetype kLongRun = 4096;

// Calls f(start, length) for each paragraph; "\r\n", "\r" and "\n" end one.
template <typename F> void forEachParagraph(const QString &text, F f) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r')
      continue;
    if (!f(start, i - start))
      return;
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  f(start, text.size() - start);
}

QTextOption wrapOption(QTextOption::WrapMode mode) {
  QTextOption option;
  option.setWrapMode(mode);
  return option;
}

// Lines of one paragraph, laid out up to limit lines. limit < 0: all.
QStringList paragraphLines(const QString &para, const QFont &font, int width, QTextOption::WrapMode mode,
                           int limit) {
  QStringList lines;
  if (para.isEmpty()) {
    lines.append(QString());
    return lines;
  }
  // Lines before the last one laid out do not depend on what follows them,
  // so a growing prefix gives the first lines without laying out the rest.
  qsizetype prefix = limit < 0 ? para.size() : qMin<qsizetype>(para.size(), qsizetype(limit + 1) * 256);
  for (;;) {
    const bool whole = prefix >= para.size();
    const QString part = whole ? para : para.left(prefix);
    QTextLayout layout(part, font);
    layout.setTextOption(wrapOption(mode));
    layout.beginLayout();
    lines.clear();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid())
        break;
      line.setLineWidth(qMax(1, width));
      lines.append(part.mid(line.textStart(), line.textLength()));
      if (!whole && limit >= 0 && lines.size() > limit)
        break;
    }
    layout.endLayout();
    if (whole)
      return lines;
    if (lines.size() > limit) {
      lines = lines.mid(0, limit);
      return lines;
    }
    prefix *= 2;
  }
}

} // namespace

QTextOption::WrapMode wrapModeFor(const QString &text) {
  if (text.size() <= kLongRun)
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  qsizetype last = 0;
  for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
    if (at - last > kLongRun)
      return QTextOption::WrapAnywhere;
    last = at;
  }
  return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

WrappedText wrapText(const QString &text, const QFont &font, int width) {
  WrappedText out;
  out.lineHeight = cellHeight(font);
  const QTextOption::WrapMode mode = wrapModeFor(text);
  forEachParagraph(text, [&](qsizetype start, qsizetype length) {
    out.lines += paragraphLines(text.mid(start, length), font, width, mode, -1);
    return true;
  });
  return out;
}

int countWrappedLines(const QString &text, const QFont &font, int width, int limit) {
  if (limit <= 0)
    return 0;
  const QTextOption::WrapMode mode = wrapModeFor(text);
  int count = 0;
  forEachParagraph(text, [&](qsizetype start, qsizetype length) {
    count += int(paragraphLines(text.mid(start, length), font, width, mode, limit - count).size());
    return count < limit;
  });
  return qMin(count, limit);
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

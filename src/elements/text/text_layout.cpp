/*
 * Breaks text into the lines an edit box would show and paints them. wrapText, wrapTextUpTo and
 * countWrappedLines share one path: pick a wrap mode for the whole text, split it into paragraphs,
 * lay each out with QTextLayout and collect plain strings, which drawWrapped paints at a fixed
 * line height. EditBoxText instead keeps the laid-out QTextLayout objects: set() builds and stacks
 * them, and height() and draw() use what the last set() left.
 */
#include "elements/text/text_layout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <climits>
#include <cmath>

namespace tq {

int cellHeight(const QFont &font) {
  // QFontMetrics::height() is ascent plus descent without leading, so the lines of a WrappedText
  // stack with no extra gap.
  return QFontMetrics(font).height();
}

namespace {

// Longer than any line of any box: 4096 characters of the narrowest glyphs
// are still wider than a screen.
constexpr qsizetype kLongRun = 4096;

// Calls f(start, length) for each paragraph; "\r\n", "\r" and "\n" end one.
template <typename F> void forEachParagraph(const QString &text, F f) {
  // start is where the current paragraph begins. "a\r\nb" gives (0, 1) and (3, 1); an empty text,
  // or one that ends in a break, still gives a final paragraph of length 0.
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
      // One line beyond limit is laid out, so that the unsettled last line of a cut prefix is
      // among those dropped.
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

WrappedText wrapTextUpTo(const QString &text, const QFont &font, int width, int limit) {
  WrappedText out;
  out.lineHeight = cellHeight(font);
  if (limit <= 0)
    return out;
  const QTextOption::WrapMode mode = wrapModeFor(text);
  forEachParagraph(text, [&](qsizetype start, qsizetype length) {
    // The remaining allowance is at least 1 here, because the walk stops once limit lines are
    // collected; a negative one would mean "no limit" to paragraphLines.
    out.lines += paragraphLines(text.mid(start, length), font, width, mode, limit - int(out.lines.size()));
    return out.lines.size() < limit;
  });
  if (out.lines.size() > limit)
    out.lines.resize(limit);
  return out;
}

int countWrappedLines(const QString &text, const QFont &font, int width, int limit) {
  return int(wrapTextUpTo(text, font, width, limit).lines.size());
}

void drawWrapped(QPainter &painter, const WrappedText &wrapped, const QRect &rect, Qt::Alignment align) {
  painter.save();
  painter.setClipRect(rect);
  int y = rect.top();
  for (const QString &line : wrapped.lines) {
    // rect.bottom() is the last pixel row inside, hence the + 1: with top 0, height 40 and 20 per
    // line, the lines at 0 and 20 fit and a third is not drawn.
    if (y + wrapped.lineHeight > rect.bottom() + 1)
      break; // a line that would show only in part is left out
    QString shown = line;
    // Wrapped lines keep the blanks at their break, which would shift right-aligned or centred
    // text.
    while (shown.endsWith(QLatin1Char(' ')))
      shown.chop(1);
    painter.drawText(QRect(rect.left(), y, rect.width(), wrapped.lineHeight),
                     int(align | Qt::AlignTop) | Qt::TextSingleLine, shown);
    y += wrapped.lineHeight;
  }
  painter.restore();
}

// Defined here, where QTextLayout is a complete type, because destroying the unique_ptr members
// needs it.
EditBoxText::EditBoxText() = default;
EditBoxText::~EditBoxText() = default;

void EditBoxText::set(const QString &text, const QFont &font, int width, Qt::Alignment align,
                      QTextOption::WrapMode mode, QPaintDevice *device) {
  // paragraphs_ is empty until the first call, which forces a layout even if the arguments match
  // the defaults; after that even an empty text leaves one paragraph.
  if (width_ == width && align_ == align && mode_ == mode && device_ == device && text_ == text &&
      font_ == font && !paragraphs_.empty())
    return;
  text_ = text;
  font_ = font;
  width_ = width;
  align_ = align;
  mode_ = mode;
  device_ = device;
  paragraphs_.clear();
  QTextOption option;
  option.setAlignment(align);
  option.setWrapMode(mode);
  // A box without a width yet lays its lines out unbounded.
  const qreal lineWidth = width > 0 ? qreal(width) : qreal(INT_MAX);
  qreal top = 0;
  qsizetype start = 0;
  // The box's document breaks paragraphs at each of these.
  const auto breaks = [](QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
  };
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !breaks(text[i]))
      continue;
    Paragraph p;
    p.layout = std::make_unique<QTextLayout>(text.mid(start, i - start), font, device);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    qreal height = 0;
    for (;;) {
      QTextLine line = p.layout->createLine();
      if (!line.isValid())
        break;
      line.setLeadingIncluded(true);
      line.setLineWidth(lineWidth);
      line.setPosition(QPointF(0, height));
      height += line.height();
      // Negative leading pulls the next line up by whole units: -1.5 rounds up to -1, so height
      // drops by 1.
      if (line.leading() < 0)
        height += std::ceil(line.leading());
    }
    p.layout->endLayout();
    p.top = top;
    top += p.layout->boundingRect().bottom();
    paragraphs_.push_back(std::move(p));
    if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  height_ = top;
}

void EditBoxText::draw(QPainter &painter, const QRect &viewport, const QRect &clip,
                       const QColor &color) const {
  if (clip.isEmpty())
    return;
  painter.save();
  // Intersecting keeps a clip the painter already had, where drawWrapped replaces it.
  painter.setClipRect(clip, Qt::IntersectClip);
  painter.translate(viewport.topLeft());
  painter.setPen(color);
  const QRectF lines(0, 0, viewport.width(), viewport.height());
  for (const Paragraph &p : paragraphs_) {
    if (p.top > viewport.height())
      break;
    p.layout->draw(&painter, QPointF(0, p.top), {}, lines);
  }
  painter.restore();
}

} // namespace tq

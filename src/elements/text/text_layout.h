#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextOption>

class QPainter;

namespace tq {

// Word-wrapped text as an edit box lays it out: lines break between words,
// between ideographic characters, at every line break in the text, and a
// word longer than the width is broken where it must.
struct WrappedText {
  QStringList lines;
  int lineHeight = 0; // the height of one line: the font's cell height
  int height() const { return int(lines.size()) * lineHeight; }
};
WrappedText wrapText(const QString &text, const QFont &font, int width);

// How an edit box and the measuring below wrap a text: at word boundaries,
// unless the text holds a run without any break opportunity that is longer
// than any line could be. Such a run is broken anywhere in both modes, but
// the word-boundary mode rescans the rest of the run for every line, which
// takes quadratic time; breaking anywhere is linear.
QTextOption::WrapMode wrapModeFor(const QString &text);

// The number of lines the text takes at width, as wrapText counts them but
// counted no further than limit (the result is then limit). Only the part of
// the text that makes up those lines is laid out.
int countWrappedLines(const QString &text, const QFont &font, int width, int limit);

// Draws wrapped lines into rect, aligned by flags (Qt::AlignLeft, AlignRight
// or AlignHCenter), dropping a last line that would show only in part.
void drawWrapped(QPainter &painter, const WrappedText &wrapped, const QRect &rect, Qt::Alignment align);

// The cell height of text in a font: the height of the letter "H".
int cellHeight(const QFont &font);

} // namespace tq

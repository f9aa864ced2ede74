#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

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

// Draws wrapped lines into rect, aligned by flags (Qt::AlignLeft, AlignRight
// or AlignHCenter), dropping a last line that would show only in part.
void drawWrapped(QPainter &painter, const WrappedText &wrapped, const QRect &rect, Qt::Alignment align);

// The cell height of text in a font: the height of the letter "H".
int cellHeight(const QFont &font);

} // namespace tq

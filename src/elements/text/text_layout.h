#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextOption>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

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
// The lines so counted: all of wrapText's lines when there are fewer than
// limit, else the first limit of them.
WrappedText wrapTextUpTo(const QString &text, const QFont &font, int width, int limit);

// Draws wrapped lines into rect, aligned by flags (Qt::AlignLeft, AlignRight
// or AlignHCenter), dropping a last line that would show only in part.
void drawWrapped(QPainter &painter, const WrappedText &wrapped, const QRect &rect, Qt::Alignment align);

// The cell height of text in a font: the height of the letter "H".
int cellHeight(const QFont &font);

// A text laid out as a plain-text edit box lays out its document (no margin,
// one paragraph per line break, lines as wide as the box, each line's leading
// included), so that a field can draw its text as its edit box would before
// the box is built.
class EditBoxText {
public:
  EditBoxText();
  ~EditBoxText();
  // Lays the text out again only when something it depends on changed.
  void set(const QString &text, const QFont &font, int width, Qt::Alignment align, QTextOption::WrapMode mode,
           QPaintDevice *device);
  // The height of all its lines.
  qreal height() const { return height_; }
  // Draws the text from the top left of viewport, clipped to clip.
  void draw(QPainter &painter, const QRect &viewport, const QRect &clip, const QColor &color) const;

private:
  QString text_;
  QFont font_;
  int width_ = -1;
  Qt::Alignment align_;
  QTextOption::WrapMode mode_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
  QPaintDevice *device_ = nullptr;
  struct Paragraph {
    std::unique_ptr<QTextLayout> layout;
    qreal top = 0;
  };
  std::vector<Paragraph> paragraphs_;
  qreal height_ = 0;
};

} // namespace tq

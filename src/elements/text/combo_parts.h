#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <optional>

namespace tq {

// The drop-down list's text box: a borderless multi-line edit whose text area
// can be moved down inside it (vertical placement), that counts its wrapped
// lines and hands every key to the element before acting on it.
class ComboTextBox : public QTextEdit {
  Q_OBJECT

public:
  explicit ComboTextBox(QWidget *parent = nullptr);

  // Called for every key press before the edit acts on it.
  std::function<void(QKeyEvent *)> onKeyDown;
  // Called for every typed character with its code; the handler may change
  // it, and 0 drops it.
  std::function<void(short &)> onKeyPress;
  std::function<void(QKeyEvent *)> onKeyUp;

  QString text() const { return toPlainText(); }

  int maxLength() const { return maxLength_; }
  void setMaxLength(int n) { maxLength_ = n; }

  QColor textColor() const;
  void setTextColor(const QColor &c);
  void setBackColor(const QColor &c);

  Qt::Alignment alignment() const;
  void setAlignment(Qt::Alignment a);

  // The left and top of the text area inside the box, in pixels.
  void setFormatRect(int left, int top);
  int formatTop() const { return formatTop_; }
  int formatLeft() const { return formatLeft_; }

  // The lines the text wraps to at the box's width in the font, counted
  // no further than limit.
  int lineCount(const QFont &font, int limit) const;
  // Chooses the wrap mode for a text before the box lays it out.
  void setWrapModeFor(const QString &text);
  // Puts a text into the box, wrapped as wrapModeFor says.
  void setWrappedText(const QString &text);

  // Hides or shows the caret.
  void setCaretShown(bool shown);
  // One line that never wraps, scrolled to its end (a path's file name).
  void setOneLine(bool on);
  bool oneLine() const { return lineWrapMode() == QTextEdit::NoWrap; }

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void insertFromMimeData(const QMimeData *source) override;

private:
  void insertTyped(const QString &s);
  int roomLeft() const;

  int maxLength_ = 0;
  int formatLeft_ = 0;
  int formatTop_ = 0;
};

// Stands in for the text box until the box is first needed (the focus, the
// pointer, a host asking for it): a form of many lists opens without an edit,
// a document and its scroll bars for each. It keeps what the element gives
// the box, draws the text as the box would, holds the box's place in the Tab
// order, and hands the focus and the pointer's events to the box once built.
class ComboIdleBox : public QWidget {
  Q_OBJECT

public:
  explicit ComboIdleBox(QWidget *parent = nullptr);

  // Builds the real box and gives it back.
  std::function<QWidget *()> onNeeded;
  // Called whenever the text is set, as the box's document reports it.
  std::function<void()> onContentsChanged;

  QString text() const { return text_; }
  void setWrappedText(const QString &text);
  void clear() { setWrappedText(QString()); }

  int maxLength() const { return maxLength_; }
  void setMaxLength(int n) { maxLength_ = n; }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool v) { readOnly_ = v; }

  QColor textColor() const;
  void setTextColor(const QColor &c);
  void setBackColor(const QColor &c);
  // The colours set so far, none for one never set.
  std::optional<QColor> setTextColorValue() const { return textColor_; }
  std::optional<QColor> setBackColorValue() const { return backColor_; }
  // The font last given with setBoxFont.
  QFont boxFont() const { return boxFont_; }
  void setBoxFont(const QFont &f);

  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment a);

  void setFormatRect(int left, int top);
  int formatTop() const { return formatTop_; }
  int formatLeft() const { return formatLeft_; }
  int lineCount(const QFont &font, int limit) const;
  void setWrapModeFor(const QString &text);
  QTextOption::WrapMode wordWrapMode() const { return wrapMode_; }
  // One line that never wraps; a text too long shows its end after "…".
  void setOneLine(bool on);
  bool oneLine() const { return oneLine_; }

  // The box is built: the stand-in leaves the Tab order and the pointer's
  // way, draws nothing more and hides once no press is going on through it.
  void retire();
  bool retired() const { return retired_; }

protected:
  bool event(QEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void paintEvent(QPaintEvent *e) override;

private:
  QRect viewportRect() const;
  // The palette with the colours given so far, as the box would have it.
  QPalette drawingPalette() const;
  void forward(QWidget *box, QEvent *e);
  void hideWhenDone();

  QString text_;
  QFont boxFont_;
  std::optional<QColor> textColor_;
  std::optional<QColor> backColor_;
  Qt::Alignment alignment_;
  QTextOption::WrapMode wrapMode_ = QTextOption::WrapAtWordBoundaryOrAnywhere;
  int maxLength_ = 0;
  bool readOnly_ = false;
  bool oneLine_ = false;
  int formatLeft_ = 0;
  int formatTop_ = 0;
  bool retired_ = false;
  QPointer<QWidget> pressTarget_;
  QPointer<QWidget> dragTarget_;
};

// A small part of the element drawn by the element itself (the drop button
// strip, the save button, the auto-save mark).
class ComboPaintedPart : public QWidget {
  Q_OBJECT

public:
  explicit ComboPaintedPart(QWidget *parent = nullptr);
  std::function<void(QPainter &)> onPaint;

protected:
  void paintEvent(QPaintEvent *e) override;
};

// The pictures of the drop-down list, drawn in code.
namespace combo_pictures {
// The built-in drop arrow: a small dark triangle pointing down, 16 x 16.
QImage dropArrow();
// The light-blue vertical gradient behind the hot and the pressed button.
QImage buttonBackground(bool pressed, int height);
// The save disk of the manual-save button, 16 x 16.
QImage saveDisk();
// The small auto-save mark on the drop button strip, 7 x 8.
QImage autoSaveMark();
} // namespace combo_pictures

} // namespace tq

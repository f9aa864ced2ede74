#pragma once

#include <QColor>
#include <QImage>
#include <QTextEdit>
#include <QWidget>

#include <functional>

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

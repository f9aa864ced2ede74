#pragma once

#include <QImage>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

namespace tq::grid {

// The drop arrow picture under the program folder.
inline const QString kDropDownIcon = QStringLiteral("Bin\\DropDown.ico");

// The in-place editor laid over the current cell: a borderless multi-line
// text box. Its formatting rectangle spans the whole editor but for a top
// offset, which places the text vertically in the cell.
class GridEditor : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit GridEditor(QWidget *parent = nullptr);

  // 0 left, 1 right, 2 centre.
  void setHorizontalAlignment(int alignH);
  Qt::Alignment horizontalAlignment() const;
  // Top of the formatting rectangle in pixels (never below 0).
  void setWrapMode(QTextOption::WrapMode mode);
  void setFormatTop(int top);
  int formatTop() const { return formatTop_; }
  // Lines the text takes at the editor's width in its present font (an
  // empty text takes one).
  int lineCount() const;

  // The text with the line breaks the system stores (CR LF).
  QString storedText() const;
  void setStoredText(const QString &text);

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void insertFromMimeData(const QMimeData *source) override;

private:
  int formatTop_ = 0;
};

// The drop button over the current drop-down cell: its arrow picture on a
// light-blue face, drawn released or pressed.
class GridDropButton : public QWidget {
  Q_OBJECT

public:
  explicit GridDropButton(QWidget *parent = nullptr);

  void setPicture(const QImage &picture);
  const QImage &picture() const { return picture_; }
  void setPressed(bool pressed);
  bool pressed() const { return pressed_; }

  std::function<void(QMouseEvent *)> onPress;
  std::function<void(QMouseEvent *)> onMove;

protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;

private:
  QImage picture_;
  bool pressed_ = false;
};

} // namespace tq::grid

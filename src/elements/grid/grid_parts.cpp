#include "elements/grid/grid_parts.h"

#include "elements/text/text_layout.h"

#include "elements/grid/grid_value.h"
#include "platform/ui/win_color.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

namespace tq::grid {

// ---- the in-place editor ----

GridEditor::GridEditor(QWidget *parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("Text1"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Tab moves on, and leaving the grid ends the edit: a cell holds no tab.
  setTabChangesFocus(true);
  document()->setDocumentMargin(0);
  // The strip above the text (the viewport margin) is filled with the
  // background role, which a widget without one takes from its parents: in
  // the bill that is the scroll area's backdrop. The editor names its own.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  setPalette(p);
  viewport()->setCursor(Qt::IBeamCursor);
  setHorizontalAlignment(2);
}

void GridEditor::setHorizontalAlignment(int alignH) {
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(alignH == 1 ? Qt::AlignRight : alignH == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  option.setWrapMode(wrapModeFor(toPlainText()));
  document()->setDefaultTextOption(option);
}

void GridEditor::setWrapMode(QTextOption::WrapMode mode) {
  QTextOption option = document()->defaultTextOption();
  if (option.wrapMode() == mode)
    return;
  option.setWrapMode(mode);
  document()->setDefaultTextOption(option);
}

Qt::Alignment GridEditor::horizontalAlignment() const {
  return document()->defaultTextOption().alignment();
}

void GridEditor::setFormatTop(int top) {
  formatTop_ = std::max(0, top);
  // The strip above the text is the editor's own background.
  setViewportMargins(0, formatTop_, 0, 0);
}

int GridEditor::lineCount() const {
  // Laid out here rather than read from the document layout, which lays
  // blocks out only when they are painted.
  const int width = std::max(1, this->width() - cursorWidth());
  QTextOption option = document()->defaultTextOption();
  int lines = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    QTextLayout layout(b.text(), font());
    layout.setTextOption(option);
    layout.beginLayout();
    int inBlock = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++inBlock;
    }
    layout.endLayout();
    lines += std::max(1, inBlock);
  }
  return std::max(1, lines);
}

QString GridEditor::storedText() const {
  QString t = toPlainText();
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return t;
}

void GridEditor::setStoredText(const QString &text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The editor relayouts its whole text when the mode changes: break
  // anywhere before a long run comes in, go back to words once it is gone.
  const QTextOption::WrapMode mode = wrapModeFor(t);
  if (mode == QTextOption::WrapAnywhere)
    setWrapMode(mode);
  setPlainText(t);
  setWrapMode(mode);
}

void GridEditor::keyPressEvent(QKeyEvent *e) {
  // A "|" would split the cell values string; the editor takes none.
  if (!e->text().isEmpty() && !canStoreInGridValue(e->text()))
    return;
  QPlainTextEdit::keyPressEvent(e);
}

void GridEditor::insertFromMimeData(const QMimeData *source) {
  if (source && source->hasText() && !canStoreInGridValue(source->text())) {
    insertPlainText(storableCellValue(source->text()));
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

// ---- the drop button ----

namespace {
constexpr WinColor kButtonEdge = 0xD1A04E; // the line along the button's left edge
} // namespace

GridDropButton::GridDropButton(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PicButton"));
  // A press on the button must leave the keyboard where it is (the editor
  // of a typed drop-down cell).
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
}

void GridDropButton::setPicture(const QImage &picture) {
  picture_ = picture;
  update();
}

void GridDropButton::setPressed(bool pressed) {
  pressed_ = pressed;
  update();
}

void GridDropButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(rect(), Qt::white);
  // The face: light blue, deeper while pressed.
  const QRect face(1, 1, 17, std::max(0, h - 2));
  QLinearGradient g(face.topLeft(), face.bottomLeft());
  if (pressed_) {
    g.setColorAt(0, QColor(184, 214, 240));
    g.setColorAt(1, QColor(214, 234, 250));
  } else {
    g.setColorAt(0, QColor(236, 246, 254));
    g.setColorAt(1, QColor(204, 228, 248));
  }
  p.fillRect(face, g);
  // Edge strips: light over dark when released, the other way when pressed.
  const QColor light(250, 253, 255);
  const QColor dark(150, 190, 225);
  p.fillRect(QRect(1, 0, std::min(19, w - 1), 1), pressed_ ? dark : light);
  p.fillRect(QRect(1, h - 1, std::min(19, w - 1), 1), pressed_ ? light : dark);
  p.setPen(fromWinColor(kButtonEdge));
  p.drawLine(0, 0, 0, h - 1);
  if (!picture_.isNull()) {
    const QPoint at(3 + (pressed_ ? 1 : 0), (h - 16) / 2 + (pressed_ ? 1 : 0));
    p.drawImage(QRect(at, QSize(16, 16)), picture_);
  }
}

void GridDropButton::mousePressEvent(QMouseEvent *e) {
  if (onPress)
    onPress(e);
}

void GridDropButton::mouseMoveEvent(QMouseEvent *e) {
  if (onMove)
    onMove(e);
}

} // namespace tq::grid

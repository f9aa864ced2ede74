/*
 * Draws the designer's corner box and its top and left rulers. Mark positions are computed first,
 * without regard to zoom; zoom changes only the numbers written beside them. Each box keeps its
 * drawing in a pixmap that painting merely copies, so a new size, unit or zoom shows only after
 * the rulers are drawn again.
 */
#include "designer/frame/rulers.h"

#include "designer/frame/designer_page.h"
#include "platform/ui/win_color.h"

#include <QPainter>

#include <cmath>

namespace tq::designer {

namespace {

constexpr int kCornerColor = 0x00D5A554;
// Marks are generated up to these pixel lengths whatever the box's size; those beyond the pixmap
// are clipped.
constexpr int kTopLength = 4000;
constexpr int kLeftLength = 2000;

QColor windowColor() {
  return fromWinColor(systemColor(COLOR_WINDOW));
}
QColor windowTextColor() {
  return fromWinColor(systemColor(COLOR_WINDOWTEXT));
}

QFont rulerFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(6.75);
  f.setBold(true);
  return f;
}

void drawLabel(QPainter &p, const QRect &box, int label) {
  p.save();
  // Cuts the text to its box; the save and restore around it keep the clip from hiding later
  // marks.
  p.setClipRect(box);
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(label));
  p.restore();
}

} // namespace

QList<RulerMark> rulerMarks(int rulerUnit, int length) {
  QList<RulerMark> marks;
  struct Family {
    int first, step, from;
    bool labelled;
  };
  // With a unit of 4, short marks fall at 3, 7, 11, longer ones at 39, 79 and the longest,
  // labelled ones at 19, 59, 99. Positions may repeat; the longer line covers the shorter.
  const Family families[] = {{rulerUnit - 1, rulerUnit, 18, false},
                             {rulerUnit * 10 - 1, rulerUnit * 10, 12, false},
                             {rulerUnit * 5 - 1, rulerUnit * 10, 1, true}};
  // A step of zero would never end the loop below.
  if (rulerUnit <= 0)
    return marks;
  for (const Family &f : families)
    for (int p = f.first; p <= length; p += f.step)
      marks.append({p, f.from, f.labelled});
  return marks;
}

int rulerLabel(int p, int rulerUnit, double zoom) {
  const double z = DesignerPage::effectiveZoom(zoom) / 100;
  // The first labelled mark reads 0. With unit 4 and an effective zoom of 100, position 59 gives
  // (59 - 19) / 4 = 10; at 200 it gives 5.
  const int origin = rulerUnit * 5 - 1;
  const double scale = rulerUnit == 4 ? z * 4 : z;
  return int(std::floor((p - origin) / scale));
}

RulerBox::RulerBox(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QPixmap &RulerBox::clear() {
  drawing_ = QPixmap(size());
  drawing_.fill(windowColor());
  update();
  return drawing_;
}

void RulerBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // The widget is declared opaque, so any area the pixmap does not cover must be filled here.
  p.fillRect(rect(), windowColor());
  p.drawPixmap(0, 0, drawing_);
}

void DrawRulers(RulerBox *head, RulerBox *top, RulerBox *left, int rulerUnit, double zoom) {
  {
    QPainter p(&head->clear());
    p.setPen(fromWinColor(kCornerColor));
    p.drawLine(12, 23, 22, 23); // the end points are left out, as the system draws lines
    p.drawLine(23, 12, 23, 23);
  }
  const QList<RulerMark> topMarks = rulerMarks(rulerUnit, kTopLength);
  {
    QPixmap &pm = top->clear();
    QPainter p(&pm);
    p.setPen(windowTextColor());
    p.setFont(rulerFont());
    const int h = pm.height(), w = pm.width();
    p.drawLine(0, h - 1, w - 1, h - 1);
    for (const RulerMark &m : topMarks) {
      p.drawLine(m.pos, m.from, m.pos, h - 1);
      if (m.labelled)
        drawLabel(p, QRect(QPoint(m.pos + 3, 2), QPoint(m.pos + 47, 8)), rulerLabel(m.pos, rulerUnit, zoom));
    }
  }
  const QList<RulerMark> leftMarks = rulerMarks(rulerUnit, kLeftLength);
  {
    QPixmap &pm = left->clear();
    QPainter p(&pm);
    p.setPen(windowTextColor());
    p.setFont(rulerFont());
    const int h = pm.height();
    p.drawLine(23, 0, 23, h - 1);
    for (const RulerMark &m : leftMarks) {
      p.drawLine(m.from, m.pos, 23, m.pos);
      if (m.labelled)
        drawLabel(p, QRect(QPoint(2, m.pos - 12), QPoint(47, m.pos - 4)), rulerLabel(m.pos, rulerUnit, zoom));
    }
  }
}

} // namespace tq::designer

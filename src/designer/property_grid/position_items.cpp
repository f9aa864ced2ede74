// Screen position and size, the ends and look of lines and rectangles, and
// the behaviour switches of 杂项.
#include "designer/property_grid/property_edit.h"

#include "data/names.h"
#include "designer/frame/element_records.h"
#include "elements/element.h"

#include <QStringList>
#include <QWidget>

namespace tq::designer {

// The whole change goes to the last part in use: "40,20,30" with 3 parts, widened from 100 to 120,
// gives "40,20,50". Text that is not a number counts as 0 and a fraction is cut off. A part count
// outside the list returns the text unchanged.
QString PropertyEdit::widenDateSplit(const QString &ctlSplit, int parts, int oldWidth, int newWidth) {
  QStringList list = ctlSplit.split(QLatin1Char(','));
  if (parts < 1 || parts > list.size())
    return ctlSplit;
  bool ok = false;
  const double last = list[parts - 1].trimmed().toDouble(&ok);
  list[parts - 1] = QString::number(qint64((ok ? last : 0) + newWidth - oldWidth));
  return list.join(QLatin1Char(','));
}

// Tries the box captions first, then the line and outline captions. A box edit goes to the canvas
// control, the row, the limit of the paired item and the canvas record, in that order.
PropertyEdit::Done PropertyEdit::editPosition(const QString &caption, PropItem *item) {
  struct Box {
    const char *caption, *column;
    int field; // 0 left, 1 top, 2 width, 3 height
    // The item along the same axis whose upper limit depends on this value.
    const char *other;
  };
  static const Box boxes[] = {
      {"左边距", "M左边距", 0, "宽度"},
      {"顶边距", "M顶边距", 1, "高度"},
      {"宽度", "M宽度", 2, "左边距"},
      {"高度", "M高度", 3, "顶边距"},
  };
  for (const Box &b : boxes) {
    if (caption != QString::fromUtf8(b.caption))
      continue;
    const int v = item->value.toInt();
    QWidget *w = host_.currentElement();
    if (w) {
      // Works on a copy of the geometry: moving the left or top edge keeps the size, and a new
      // width or height keeps the top left corner.
      QRect g = w->geometry();
      if (b.field == 0)
        g.moveLeft(v);
      else if (b.field == 1)
        g.moveTop(v);
      else if (b.field == 2)
        g.setWidth(v);
      else
        g.setHeight(v);
      if (auto *e = qobject_cast<Element *>(w))
        e->Move(g.x(), g.y(), g.width(), g.height());
      else
        w->setGeometry(g);
    }
    // Must come before the width is written below, because the row's M宽度 still supplies the old
    // width here. The new width is read back from the control, after it has been resized.
    if (b.field == 2 && kind() == QStringLiteral("日期") && w) {
      // The number of date parts is the length of DateType without its "＿" characters: five
      // characters, two of them "＿", make 3 parts.
      const int parts = int(prop("DateType").toString().remove(QStringLiteral("＿")).size());
      const QString split =
          widenDateSplit(prop("CtlSplit").toString(), parts, number(QStringLiteral("M宽度")), w->width());
      if (PropItem *widths = grid_.item(1, 5)) {
        widths->value = split;
        const QStringList parts = split.split(QLatin1Char(','));
        // Sub-items count from 1 and the list from 0. The loop stops at the shorter of the two.
        for (int i = 1; i <= widths->childCount() && i <= parts.size(); ++i)
          widths->child(i)->value = parts[i - 1];
      }
      setProp("CtlSplit", split);
      write(QStringLiteral("MT5"), split);
    }
    write(QString::fromUtf8(b.column), v);
    // The other item of the pair may reach the canvas's far edge at most.
    const QSize canvas = host_.canvasPixels();
    PropCategory *position = grid_.findCategory(QStringLiteral("位置"));
    // On a canvas 800 pixels wide, a left edge of 100 limits the width to 700, and a width of 300
    // limits the left edge to 500. The lowest value is carried over, since setSpin takes both
    // limits.
    if (PropItem *other = position ? position->findItem(QString::fromUtf8(b.other)) : nullptr)
      other->setSpin(other->spin ? other->spin->lowest : std::nullopt,
                     double((b.field == 0 || b.field == 2 ? canvas.width() : canvas.height()) - v));
    if (CtlInfo *c = host_.record(text(data::col::ElementName) + QStringLiteral("_Name"))) {
      const auto s = short(v);
      (b.field == 0 ? c->Left : b.field == 1 ? c->Top : b.field == 2 ? c->Width : c->Height) = s;
      host_.drawSelFrames();
      refreshElement();
    }
    return Done::Exit;
  }

  struct Plain {
    const char *caption, *property, *column;
  };
  // A line's ends share the columns of a box: X1 and Y1 are kept as left and top, X2 and Y2 as
  // width and height. For a line those last two are therefore coordinates, not sizes.
  static const Plain plain[] = {
      {"X1", "X1", "M左边距"},        {"Y1", "Y1", "M顶边距"},        {"X2", "X2", "M宽度"},
      {"Y2", "Y2", "M高度"},          {"粗细", "BorderWidth", "MT2"}, {"颜色", "BorderColor", "MT3"},
      {"线型", "BorderStyle", "MT1"},
  };
  for (const Plain &p : plain) {
    if (caption != QString::fromUtf8(p.caption))
      continue;
    setProp(p.property, item->value);
    write(QString::fromUtf8(p.column), item->value);
    // "粗细", "颜色" and "线型" are two characters long as well, so the first letter has to be tested
    // too.
    if (caption.size() == 2 && (caption.at(0) == QLatin1Char('X') || caption.at(0) == QLatin1Char('Y'))) {
      // The canvas picks and drags a line by its record: the record follows
      // the end, or the next drag would put the line back where it was.
      if (CtlInfo *c = host_.record(text(data::col::ElementName) + QStringLiteral("_Name"))) {
        const auto s = short(item->value.toInt());
        (caption == QStringLiteral("X1")   ? c->Left
         : caption == QStringLiteral("Y1") ? c->Top
         : caption == QStringLiteral("X2") ? c->Width
                                           : c->Height) = s;
        host_.drawSelFrames();
      }
      return Done::Exit;
    }
    if (caption == QStringLiteral("线型")) {
      // A styled line is always one pixel thick.
      PropItem *thickness = grid_.item(1, 3);
      // Relies on the write above having stored the new style already. Style 1 frees the
      // thickness; any other style sets it to 1 in the item, the element and the row, so that the
      // three agree.
      if (number(QStringLiteral("MT1")) == 1) {
        if (thickness)
          thickness->readOnly = false;
      } else {
        if (thickness) {
          thickness->readOnly = true;
          thickness->value = 1;
        }
        setProp("BorderWidth", 1);
        write(QStringLiteral("MT2"), 1);
      }
    }
    return Done::Exit;
  }
  return Done::NotMine;
}

// The lock is also copied to the canvas record; the other switches and the tab order go to the row
// alone.
PropertyEdit::Done PropertyEdit::editBehaviour(const QString &caption, PropItem *item) {
  if (caption == QStringLiteral("加锁")) {
    const int v = checkValue(item);
    write(QStringLiteral("M加锁"), v);
    if (CtlInfo *c = host_.record(text(data::col::ElementName) + QStringLiteral("_Name"))) {
      // The record holds -1 for locked, whatever non-zero value the row was given.
      c->Locked = v != 0 ? -1 : 0;
      host_.drawSelFrames();
    }
    return Done::Exit;
  }
  static const char *const checks[][2] = {
      {"可见", "M可见"},
      {"只读", "M只读"},
      {"启用", "M启用"},
      {"必填", "M必填"},
      {"回车转下一控件", "回车转下一控件"},
      {"新开票重置", "新开票重置"},
  };
  for (const auto &c : checks)
    if (caption == QString::fromUtf8(c[0])) {
      write(QString::fromUtf8(c[1]), checkValue(item));
      return Done::Exit;
    }
  if (caption == QStringLiteral("TAB键顺序")) {
    write(QStringLiteral("TAB"), item->value);
    return Done::Exit;
  }
  return Done::NotMine;
}

} // namespace tq::designer

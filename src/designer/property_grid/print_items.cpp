// The print settings (row only) and the look of the element on the canvas.
#include "designer/property_grid/property_builder.h"
#include "designer/property_grid/property_edit.h"

#include <QFont>

namespace tq::designer {

namespace {

// The font text of a font item from its font and its metric sub-items
// (6 to 9: character width, height, spacing, line spacing).
QString fontItemText(const PropItem *font) {
  // A missing sub-item counts as 0. The numbers 6 to 9 depend on addFontSubItems adding five flag
  // items before the four metrics.
  auto metric = [&](int n) {
    const PropItem *sub = font->child(n);
    return sub ? sub->value.toDouble() : 0.0;
  };
  return PropertyEdit::printFontText(font->value.value<QFont>(), metric(6), metric(7), metric(8), metric(9));
}

} // namespace

// Each branch returns Exit at the end, and a caption found nowhere returns NotMine.
PropertyEdit::Done PropertyEdit::editPrint(const QString &caption, PropItem *item) {
  if (caption == QStringLiteral("是否打印")) {
    write(QStringLiteral("p是否打印"), checkValue(item));
  } else if (caption == QStringLiteral("打印字体")) {
    // Brings the read-only flag sub-items in line with the font just chosen. The metric sub-items
    // keep their values and go into the font text written next.
    PropertyBuilder::showFontFlags(item, item->value.value<QFont>());
    write(QStringLiteral("p字体"), fontItemText(item));
  } else if (caption == QStringLiteral("字符高度") || caption == QStringLiteral("字符宽度") ||
             caption == QStringLiteral("字符间距") || caption == QStringLiteral("字符行距")) {
    // A metric is not stored by itself: the whole font text is made again from the parent font
    // item, which holds the font and all four metrics.
    const PropItem *parent = item->parent();
    if (!parent)
      return Done::Exit; // the label's own spacing items never show
    // The parent's caption tells the screen font from the print font. It is compared with its two
    // leading spaces, as SetPropItem leaves it.
    write(parent->caption == QStringLiteral("  字体") ? QStringLiteral("M字体") : QStringLiteral("p字体"),
          fontItemText(parent));
  } else if (caption == QStringLiteral("文字方向")) {
    const int v = item->value.toInt();
    setProp("TextAngle", v);
    write(QStringLiteral("MT12"), item->value);
    PropCategory *look = grid_.category(2);
    // Position 7 is tried first and accepted only if it carries the right name; otherwise the item
    // is looked up by name in the same category.
    PropItem *control = grid_.item(2, 7);
    if (!control || control->name() != QStringLiteral("文本控制"))
      control = look ? look->findItem(QStringLiteral("文本控制")) : nullptr;
    if (control) {
      // A new direction resets the text control to its three basic choices and to value 0. An
      // angle of 90 also locks it, and going back to 0 opens it again.
      control->choices.clear();
      control->addChoice(QStringLiteral("自动换行"), 0);
      control->addChoice(QStringLiteral("缩小字体填充"), 1);
      control->addChoice(QStringLiteral("换行并缩小字体"), 2);
      control->value = 0;
      control->readOnly = v != 0;
    }
    // Stored even when no such item was found, so the row matches the reset value.
    write(QStringLiteral("MT7"), 0);
  } else {
    // Captions of boxes and of lines lead to the same columns: "打印高度" and "打印Y2" both end up in
    // p高度.
    static const char *const plain[][2] = {
        {"打印字体颜色", "P字体颜色"}, {"打印字符间隔", "p字符间隔"}, {"打印顶边距", "p顶边距"},
        {"打印Y1", "p顶边距"},         {"打印左边距", "p左边距"},     {"打印X1", "p左边距"},
        {"打印高度", "p高度"},         {"打印Y2", "p高度"},           {"打印宽度", "p宽度"},
        {"打印X2", "p宽度"},
    };
    for (const auto &p : plain)
      if (caption == QString::fromUtf8(p[0])) {
        write(QString::fromUtf8(p[1]), item->value);
        return Done::Exit;
      }
    return Done::NotMine;
  }
  return Done::Exit;
}

// Most changes go both to the canvas element and to the row. The focus colour has no canvas
// property here and is only stored.
PropertyEdit::Done PropertyEdit::editAppearance(const QString &caption, PropItem *item) {
  const QVariant v = item->value;
  if (caption == QStringLiteral("显示边框")) {
    setProp("BorderStyle", checkValue(item));
    write(QStringLiteral("M显示边框"), checkValue(item));
  } else if (caption == QStringLiteral("背景样式")) {
    setProp("BackStyle", v);
    write(QStringLiteral("M背景样式"), v);
  } else if (caption == QStringLiteral("字体")) {
    const QFont chosen = v.value<QFont>();
    // Built afresh so that just the attributes listed here are taken over from the chosen font.
    QFont f;
    f.setBold(chosen.bold());
    f.setUnderline(chosen.underline());
    f.setStrikeOut(chosen.strikeOut());
    f.setItalic(chosen.italic());
    f.setFamily(chosen.family());
    // pointSizeF() is -1 for a font sized in pixels; such a font gets 9 points.
    f.setPointSizeF(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 9);
    setProp("Font", f);
    PropertyBuilder::showFontFlags(item, chosen);
    write(QStringLiteral("M字体"), screenFontText(f));
  } else if (caption == QStringLiteral("字体颜色")) {
    setProp("ForeColor", v);
    write(QStringLiteral("M字体颜色"), v);
  } else if (caption == QStringLiteral("边框颜色")) {
    setProp("BorderColor", v);
    write(QStringLiteral("M边框颜色"), v);
  } else if (caption == QStringLiteral("背景颜色")) {
    // The grid keeps its background as text; the number arrives as its text.
    setProp("BackColor", kind() == QStringLiteral("表格") ? QVariant(v.toString()) : v);
    write(QStringLiteral("M背景颜色"), v);
  } else if (caption == QStringLiteral("焦点颜色")) {
    write(QStringLiteral("M焦点颜色"), v);
  } else if (caption == QStringLiteral("垂直对齐") || caption == QStringLiteral("水平对齐")) {
    const bool vertical = caption == QStringLiteral("垂直对齐");
    const QString k = kind();
    // Only a label shows its alignment on the canvas at once. The column depends on the kind, as
    // in addOwnAppearance: MT4 and MT5 for a label or text field, MT5 and MT6 for a drop-down.
    // Other kinds store nothing, yet the caption still counts as handled.
    if (k == QStringLiteral("标签"))
      setProp(vertical ? "AlignVertical" : "AlignHorizontal", v);
    if (k == QStringLiteral("标签") || k == QStringLiteral("编辑框"))
      write(vertical ? QStringLiteral("MT4") : QStringLiteral("MT5"), v);
    else if (k == QStringLiteral("下拉框"))
      write(vertical ? QStringLiteral("MT5") : QStringLiteral("MT6"), v);
  } else {
    return Done::NotMine;
  }
  return Done::Exit;
}

} // namespace tq::designer

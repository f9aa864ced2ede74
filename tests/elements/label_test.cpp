/*
 * Tests SLabel mostly through surface(), the image it draws itself into, and through the text and
 * font it reports. makeLabel supplies a label in status 1 with a value and a size, and inkBox
 * reduces a drawing to the rectangle its text covers, so layouts are checked by position instead
 * of against stored pictures. Other tests compare whole surfaces, because labels alike in every
 * setting must look the same whether drawn at once, late or after a different label. After
 * changing a setting, tests that compare pictures call Refresh() before reading the surface.
 */
#include "elements/element_registry.h"
#include "elements/text/slabel.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <functional>

namespace tq {
namespace {

// The bounding box of the pixels a drawing inked (not transparent, not the
// background), inside the frame.
QRect inkBox(const QImage &img, int inset) {
  // Uniting with a null rectangle gives the other one, so the box stays null when nothing is
  // inked; callers test isNull() for that.
  QRect box;
  for (int y = inset; y < img.height() - inset; ++y)
    for (int x = inset; x < img.width() - inset; ++x) {
      // The mask drops the alpha byte, so opaque white counts as background. White text would not
      // be found.
      const QRgb p = img.pixel(x, y);
      if (qAlpha(p) != 0 && (p & 0xFFFFFF) != 0xFFFFFF)
        box = box.united(QRect(x, y, 1, 1));
    }
  return box;
}

// Without setStatus(1) a new label is in its design state, where Text() gives the control name, as
// DesignModePlaceholderAndOutline shows. The value is set before Move(), so the final size comes
// last.
SLabel *makeLabel(QWidget *parent, const QString &text, int w = 120, int h = 40) {
  auto *l = static_cast<SLabel *>(ElementRegistry::instance().create("TalvorQuorvex.SLabel", parent, "L"));
  l->setStatus(1);
  l->setValue(text);
  l->Move(0, 0, w, h);
  return l;
}

TEST(SLabel, TextTopByAlignment) {
  // Alignment 0 puts the text at bs. Alignment 1 with bs 1 gives 30 - 17 - 2 = 11, and text taller
  // than the box starts above it, 30 - 40 = -10. Alignment 2 centres: (30 - 17) / 2 = 6.5 goes to
  // 6, (30 - 15) / 2 = 7.5 to 8.
  struct Case {
    int align, H, bs, h, top;
  } cases[] = {
      {2, 30, 0, 17, 6}, {2, 30, 0, 15, 8}, // 6.5 and 7.5 round to the even pixel
      {0, 30, 1, 17, 1}, {1, 30, 1, 17, 11}, {1, 30, 0, 40, -10},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SLabel::textTop(c.align, c.H, c.bs, c.h), c.top) << c.align << " " << c.h;
}

TEST(SLabel, FormatsValueAndReformatsOnNumberSettings) {
  SLabel label;
  label.setFormatType(11);
  label.setValue("1234.56");
  EXPECT_EQ(label.Text(), "1,234.56");
  // The value is not set again here: changing the decimals must reformat by itself, and 1234.56
  // rounds to 1,235.
  label.setNumDecimal(0);
  EXPECT_EQ(label.Text(), "1,235");
  label.setFormatType(12);
  label.setValue("");
  EXPECT_EQ(label.Text(), "");
}

TEST(SLabel, RefusalNamesTheLabelAndKeepsText) {
  test::ScriptedUi ui;
  // The answer is queued before the value that raises the message, because setValue shows it
  // before returning.
  ui.answer(MsgAnswer::Ok);
  SLabel label;
  label.setCtlName("金额大写");
  label.setFormatType(1);
  label.setValue("12");
  const QString before = label.Text();
  // 12345678901 is above ten billion, the 百亿 named in the message. The text of the earlier 12 has
  // to survive the refusal.
  label.setValue("12345678901");
  EXPECT_EQ(ui.lastMessage().text, QString::fromUtf8("金额大写只能转化百亿以下的金额！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_EQ(label.Text(), before);
}

// A label out of view is drawn when it comes into view, not before, and
// then shows what a label drawn at once shows; a shrinking label, which
// picks its font by drawing, waits as well, yet gives the font it picks
// whenever it is asked for it.
TEST(SLabel, OutOfViewIsDrawnWhenItComesIntoView) {
  QScrollArea area;
  area.resize(200, 100);
  auto *page = new QWidget;
  page->resize(200, 2000);
  area.setWidget(page);
  SLabel *far = makeLabel(page, QStringLiteral("出票人签章"));
  // The area is 100 pixels high and the page 2000, so labels at 1500 and 1800 start well out of
  // view.
  far->move(0, 1500);
  SLabel *shrunk = makeLabel(page, QStringLiteral("上列款项请从我账户内支付"), 60, 20);
  shrunk->move(0, 1800);
  // Read before the shrinking style is set, as font() later holds the smaller font.
  const double designSize = shrunk->font().pointSizeF();
  shrunk->setTextStyle(1);
  shrunk->Refresh();
  area.show();
  QApplication::processEvents();
  EXPECT_EQ(far->drawCount(), 0);
  EXPECT_EQ(shrunk->drawCount(), 0);
  // Asking for the Font property forces the drawing that picks the font, so this has to come after
  // the checks for zero draws. The count then goes from 0 to 1 although the label is still out of
  // view.
  EXPECT_LT(shrunk->property("Font").value<QFont>().pointSizeF(), designSize); // picked when asked
  EXPECT_EQ(shrunk->drawCount(), 1);
  QWidget drawnAtOnce;
  SLabel *shrunkAtOnce = makeLabel(&drawnAtOnce, QStringLiteral("上列款项请从我账户内支付"), 60, 20);
  shrunkAtOnce->setTextStyle(1);
  shrunkAtOnce->Refresh();
  EXPECT_EQ(shrunk->surface(), shrunkAtOnce->surface());
  // shrunk has been drawn by now, so the widget's plain font() must already be the picked font.
  EXPECT_EQ(shrunk->font(), shrunkAtOnce->Font());

  // Scrolling brings the label into view, and the repaint makes sure a paint has happened before
  // the count is read.
  area.ensureWidgetVisible(far);
  QApplication::processEvents();
  area.repaint();
  EXPECT_EQ(far->drawCount(), 1);
  QWidget other;
  SLabel *atOnce = makeLabel(&other, QStringLiteral("出票人签章"));
  EXPECT_EQ(far->surface(), atOnce->surface());
  // The label was already drawn when it came into view, so reading its surface must not draw it
  // again.
  EXPECT_EQ(far->drawCount(), 1);
}

// Labels alike share one drawing; a label that differs from one drawn
// before in any one setting that shows is drawn for itself.
TEST(SLabel, EachSettingThatShowsGivesALabelItsOwnPicture) {
  // Gives all labels one known starting point, opaque white with both alignments at 0, so that the
  // transparent and alignment cases really change something.
  const auto setUp = [](SLabel *l) {
    l->setBackColor(0xFFFFFF);
    l->setBackStyle(1);
    l->setAlignHorizontal(0);
    l->setAlignVertical(0);
    l->Refresh();
  };
  const struct {
    const char *what;
    std::function<void(SLabel *)> change;
  } cases[] = {
      {"text", [](SLabel *l) { l->setValue(QStringLiteral("收款人：乙方单位名称全称")); }},
      {"font",
       [](SLabel *l) {
         QFont f = l->font();
         f.setBold(true);
         l->setElementFont(f);
       }},
      {"font size",
       [](SLabel *l) {
         QFont f = l->font();
         f.setPointSizeF(f.pointSizeF() + 2);
         l->setElementFont(f);
       }},
      {"fore colour", [](SLabel *l) { l->setForeColor(0x0000FF); }},
      {"back colour", [](SLabel *l) { l->setBackColor(0xC0FFC0); }},
      {"transparent", [](SLabel *l) { l->setBackStyle(0); }},
      {"border", [](SLabel *l) { l->setBorderStyle(1); }},
      {"border colour",
       [](SLabel *l) {
         l->setBorderStyle(1);
         l->setBorderColor(0x00FF00);
       }},
      {"across", [](SLabel *l) { l->setAlignHorizontal(1); }},
      {"down", [](SLabel *l) { l->setAlignVertical(1); }},
      {"turned", [](SLabel *l) { l->setTextAngle(90); }},
      {"spaced",
       [](SLabel *l) {
         l->setTextStyle(4);
         l->setChrSpace(4);
       }},
      {"shrunk", [](SLabel *l) { l->setTextStyle(1); }},
      {"width", [](SLabel *l) { l->Move(0, 0, 150, 40); }},
  };
  // The order matters: the reference is drawn first, then the differing label, then one alike. The
  // differing label must not be given the earlier picture, and its own drawing must not displace
  // that picture for the third. In the text case a single character differs, 乙 for 甲, so neither
  // length nor size gives the change away.
  for (const auto &c : cases) {
    QWidget host;
    SLabel *before = makeLabel(&host, QStringLiteral("收款人：甲方单位名称全称"));
    setUp(before);
    const QImage drawnBefore = before->surface();
    SLabel *differing = makeLabel(&host, QStringLiteral("收款人：甲方单位名称全称"));
    setUp(differing);
    c.change(differing);
    // The change is made on a label already drawn, so the surface has to be redrawn before it is
    // compared.
    differing->Refresh();
    EXPECT_NE(differing->surface(), drawnBefore) << c.what;
    // One alike takes the same picture.
    SLabel *alike = makeLabel(&host, QStringLiteral("收款人：甲方单位名称全称"));
    setUp(alike);
    EXPECT_EQ(alike->surface(), drawnBefore) << c.what;
  }
  // A shrinking label alike to one drawn before takes its font as well.
  QWidget host;
  SLabel *first = makeLabel(&host, QStringLiteral("上列款项请从我账户内支付"), 60, 20);
  SLabel *second = makeLabel(&host, QStringLiteral("上列款项请从我账户内支付"), 60, 20);
  for (SLabel *l : {first, second}) {
    l->setTextStyle(1);
    l->Refresh();
  }
  // designSize() is the size before shrinking, so a smaller Font() proves that the text was too
  // wide for 60 x 20. The next checks then show that the second label has the same picked font,
  // not just the same picture.
  EXPECT_LT(first->Font().pointSizeF(), second->designSize());
  EXPECT_EQ(second->Font(), first->Font());
  EXPECT_EQ(second->surface(), first->surface());
}

TEST(SLabel, DesignModePlaceholderAndOutline) {
  QWidget host;
  // Made without makeLabel, because that would set status 1 and the placeholder would not appear.
  auto *l = static_cast<SLabel *>(ElementRegistry::instance().create("TalvorQuorvex.SLabel", &host, "L"));
  l->setCtlName("标签1");
  l->Move(0, 0, 80, 24);
  EXPECT_EQ(l->Text(), QString::fromUtf8("标签1"));
  EXPECT_EQ(QColor(l->surface().pixel(0, 0)), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(l->ForeColor(), 0);
  // With a border: the border colour and no placeholder.
  l->setText("");
  l->setBorderStyle(1);
  l->Refresh();
  EXPECT_EQ(QColor(l->surface().pixel(0, 0)), QColor(84, 165, 213));
  // The inset of 1 leaves out the border line itself, so ink found here would be a leftover
  // placeholder.
  EXPECT_TRUE(inkBox(l->surface(), 1).isNull());
}

TEST(SLabel, ZeroValueDrawsNothing) {
  QWidget host;
  SLabel *l = makeLabel(&host, "0");
  l->setFormatType(9);
  l->setValue("0");
  EXPECT_FALSE(l->Text().isEmpty()); // SAY ONLY, yet nothing is drawn
  EXPECT_TRUE(inkBox(l->surface(), 0).isNull());
}

TEST(SLabel, ShrinkLayoutsFitTheBox) {
  QWidget host;
  // The host's font is set before the labels are made, so they take over 12 points and shrinking
  // can be measured against a known size.
  QFont f = host.font();
  f.setPointSizeF(12);
  host.setFont(f);
  SLabel *one = makeLabel(&host, "");
  one->setTextStyle(1);
  one->setValue("fits");
  EXPECT_DOUBLE_EQ(one->Font().pointSizeF(), 12.0);
  one->setValue("a rather long caption that cannot fit on one line");
  EXPECT_LT(one->Font().pointSizeF(), 12.0);
  const QRect ink = inkBox(one->surface(), 0);
  EXPECT_FALSE(ink.isNull());
  // Ink no higher than one line of the picked font shows that the caption was shrunk onto a single
  // line and not wrapped.
  EXPECT_LE(ink.height(), QFontMetrics(one->Font()).height());

  SLabel *two = makeLabel(&host, "", 60, 20);
  two->setTextStyle(2);
  two->setValue("several words that wrap onto lines");
  EXPECT_LT(two->Font().pointSizeF(), 12.0);
  EXPECT_LT(inkBox(two->surface(), 0).bottom(), 20);
}

TEST(SLabel, SpacedCharactersEndAtTheRightEdge) {
  QWidget host;
  SLabel *l = makeLabel(&host, "");
  l->setTextStyle(4);
  l->setChrSpace(3);
  l->setAlignHorizontal(1);
  l->setValue("123");
  const QRect ink = inkBox(l->surface(), 0);
  ASSERT_FALSE(ink.isNull());
  // Three pixels of spacing follow the last character.
  EXPECT_LE(ink.right(), l->width() - 1 - 3);
  // The box is 120 wide, so the ink must end between pixels 112 and 116. The four pixels of slack
  // allow for the blank the font leaves beside the last digit.
  EXPECT_GE(ink.right(), l->width() - 1 - 3 - 4);
}

TEST(SLabel, RotatedTextRunsAlongTheEdge) {
  QWidget host;
  SLabel *up = makeLabel(&host, "", 40, 120);
  up->setAlignVertical(0);
  up->setTextAngle(90);
  up->setValue("ABCDEF");
  const QRect ink = inkBox(up->surface(), 0);
  ASSERT_FALSE(ink.isNull());
  const QFontMetrics fm(up->Font());
  EXPECT_LT(ink.right(), fm.height() + 1);                 // along the left edge
  EXPECT_GT(ink.height(), ink.width());                    // running vertically
  EXPECT_LE(ink.bottom(), fm.horizontalAdvance("ABCDEF")); // from y = TW upward
}

TEST(SLabel, TransparentBackgroundShowsTheContainer) {
  QWidget host;
  SLabel *l = makeLabel(&host, "x");
  // The pixel at (118, 1), near the upper right corner, lies clear of the text, so its alpha tells
  // the background alone.
  EXPECT_EQ(qAlpha(l->surface().pixel(l->width() - 2, 1)), 0);
  l->setBackStyle(1);
  l->Refresh();
  EXPECT_EQ(qAlpha(l->surface().pixel(l->width() - 2, 1)), 255);
}

TEST(SLabel, PicturesOfLayoutsAndRotations) {
  QWidget host;
  host.resize(520, 260);
  host.setStyleSheet("background: #fdf6e3");
  const struct {
    int style, angle, x, y, w, h;
    const char *text;
  } shown[] = {
      {0, 0, 10, 10, 110, 50, "自动换行的标签文字 wraps"},
      {1, 0, 130, 10, 110, 30, "缩小字体填充一行的文字"},
      {2, 0, 250, 10, 110, 40, "换行并缩小字体以适合高度的长文字"},
      {4, 0, 370, 10, 140, 30, "间隔"},
      {0, 90, 10, 80, 40, 160, "向上旋转"},
      {0, 180, 60, 80, 140, 40, "旋转180"},
      {0, 270, 210, 80, 40, 160, "向下旋转"},
  };
  for (const auto &s : shown) {
    auto *l = static_cast<SLabel *>(ElementRegistry::instance().create("TalvorQuorvex.SLabel", &host, "L"));
    l->setStatus(1);
    l->setBorderStyle(1);
    l->setTextStyle(s.style);
    l->setTextAngle(s.angle);
    l->setChrSpace(s.style == 4 ? 6 : 0);
    l->Move(s.x, s.y, s.w, s.h);
    l->setValue(QString::fromUtf8(s.text));
  }
  host.show();
  test::grabWidget(&host, "slabel_layouts");
  // What the picture must show: each label's text inside its own box, laid
  // along its angle (upright texts wider than high, turned ones higher than
  // wide), the wrapped ones on two lines, and no text outside the boxes.
  const QImage picture = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The default border colour, 84, 165, 213, has a grey value of 144, so the limit of 100 counts
  // dark text as ink but not borders.
  const auto isInk = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 100; };
  QRegion boxes;
  for (const auto &s : shown) {
    SCOPED_TRACE(s.text);
    boxes += QRect(s.x, s.y, s.w, s.h);
    QRect ink;
    // One pixel is left out on each side, where the border runs.
    for (int y = s.y + 1; y < s.y + s.h - 1; ++y)
      for (int x = s.x + 1; x < s.x + s.w - 1; ++x)
        if (isInk(x, y))
          ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    if (s.angle == 90 || s.angle == 270) {
      // A ratio of two, not just higher than wide, keeps a block of wrapped upright text from
      // passing as turned.
      EXPECT_GT(ink.height(), 2 * ink.width());
    } else {
      EXPECT_GT(ink.width(), ink.height());
    }
    if ((s.style == 0 && s.angle == 0) || s.style == 2) {
      EXPECT_GT(ink.height(), 20) << "two lines";
    }
  }
  int outside = 0;
  // Text running past its own box into another box is not caught here; the check covers the ground
  // between and around them.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      outside += isInk(x, y) && !boxes.contains(QPoint(x, y));
  EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace tq

#include "combo_fixture.h"

#include <QDir>
#include <QPainter>
#include <QTreeWidget>

namespace tq::test {
namespace {

// The host window and the floating list are separate windows; a person
// looking at the picture wants both where the screen shows them.
QImage composed(QWidget *host, QWidget *popup) {
  QApplication::processEvents();
  const QRect hostRect(host->mapToGlobal(QPoint(0, 0)), host->size());
  const QRect popupRect = popup->isVisible() ? popup->geometry() : QRect();
  const QRect all = hostRect.united(popupRect).adjusted(-8, -8, 8, 8);
  QImage img(all.size(), QImage::Format_ARGB32);
  img.fill(QColor(0x3A, 0x6E, 0xA5)); // the desktop behind
  QPainter p(&img);
  p.drawPixmap(hostRect.topLeft() - all.topLeft(), host->grab());
  if (popup->isVisible())
    p.drawPixmap(popupRect.topLeft() - all.topLeft(), popup->grab());
  return img;
}

void save(const QImage &img, const QString &name) {
  const QString dir = qEnvironmentVariable("TQ_GRAB_DIR");
  if (dir.isEmpty())
    return;
  QDir().mkpath(dir);
  img.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

using ComboPictures = ComboFixture;

TEST_F(ComboPictures, ListOpenUnderTheField) {
  const char *names[] = {"北京分行", "上海分行", "广州分行", "深圳分行", "杭州分行", "南京分行",
                         "成都分行", "武汉分行", "西安分行", "天津分行", "重庆分行", "苏州分行"};
  for (int i = 0; i < 12; ++i)
    combo->AddItem(QString::fromUtf8(names[i]), i + 1);
  combo->setListIndex(2);
  combo->OpenCombo();
  QApplication::processEvents();
  // (A row below the host window: the test platform hands a pointer move to
  // the first window under it, whatever lies on top.)
  QTest::mouseMove(window(), QPoint(40, 2 + 18 * 4 + 6));
  ASSERT_TRUE(combo->dropDownOpen());
  const QImage img = composed(host.get(), window());
  save(img, "combo_list_open");
  // The lit row is the blue of the list, with the chosen item on top.
  const QPoint rowInImage = window()->geometry().topLeft() + QPoint(4, 2 + 18 * 4 + 9) -
                            host->mapToGlobal(QPoint(0, 0)) + QPoint(8, 8);
  EXPECT_EQ(img.pixelColor(rowInImage), QColor(56, 144, 208));
  EXPECT_EQ(window()->scrollPosition(), 2);
}

TEST_F(ComboPictures, ListOpenUpwardNearTheBottom) {
  const QRect avail = host->screen()->availableGeometry();
  build(QPoint(100, avail.bottom() - 90));
  for (int i = 0; i < 5; ++i)
    combo->AddItem(QStringLiteral("Account %1").arg(1001 + i), i);
  combo->setValue(QStringLiteral("Account 1002"));
  combo->setListIndex(1);
  combo->OpenCombo();
  ASSERT_EQ(combo->ForWard(), 1);
  save(composed(host.get(), window()), "combo_list_upward");
  EXPECT_EQ(window()->geometry().bottom() + 1, combo->mapToGlobal(QPoint(0, 0)).y());
}

// The frame runs round the whole window, with a pixel of air between it and
// the rows on every side: the lit last row touches neither the frame below
// it nor the one at its right.
TEST_F(ComboPictures, TheFrameKeepsClearOfTheRows) {
  fill(3);
  combo->setListIndex(2);
  combo->OpenCombo();
  QApplication::processEvents();
  ASSERT_EQ(window()->highlightedRow(), 2);
  const QImage img = window()->grab().toImage();
  save(img, "combo_list_frame");
  const int w = img.width();
  const int h = img.height();
  ASSERT_EQ(h, 3 * 18 + 4);
  const QColor frame(0x54, 0xA5, 0xD5);
  const QColor lit(56, 144, 208);
  for (const QPoint &edge :
       {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w - 1, h - 1)})
    EXPECT_EQ(img.pixelColor(edge), frame) << edge.x() << "," << edge.y();
  // The lit last row, then a clear pixel before the frame, below and right.
  EXPECT_EQ(img.pixelColor(w / 2, h - 3), lit);
  EXPECT_NE(img.pixelColor(w / 2, h - 2), lit);
  EXPECT_NE(img.pixelColor(w / 2, h - 2), frame);
  EXPECT_EQ(img.pixelColor(w - 3, h - 3), lit);
  EXPECT_NE(img.pixelColor(w - 2, h - 3), lit);
  EXPECT_NE(img.pixelColor(w - 2, h - 3), frame);
}

TEST_F(ComboPictures, TreeMode) {
  combo->setViewStyle(1);
  combo->AddItem("现金", 1, "资产");
  combo->AddItem("银行存款", 2, "资产");
  combo->AddItem("应付账款", 3, "负债");
  combo->AddItem("短期借款", 4, "负债");
  combo->AddItem("实收资本", 5, "权益");
  combo->OpenCombo();
  QTreeWidget *tree = window()->tree();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(tree->topLevelItem(0)).center());
  ASSERT_TRUE(tree->topLevelItem(0)->isExpanded());
  save(composed(host.get(), window()), "combo_tree");
}

} // namespace
} // namespace tq::test

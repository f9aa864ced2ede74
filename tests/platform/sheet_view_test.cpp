// The spreadsheet-style grid view: typed cells, sizes in twips, hidden and
// frozen columns, selection blocks and the double-click with the header row;
// cells drawn exactly as the style draws them.
#include "platform/controls/sheet_view.h"
#include "platform/controls/skin.h"
#include "support/grab.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <memory>

namespace tq {
namespace {

TEST(SheetView, CellsKeepTheirTypeAndRefuseWhatDoesNotFit) {
  SheetModel m;
  m.setColumnCount(4);
  m.setRowCount(2);
  m.setColumnType(1, SheetCellType::Number);
  m.setNumberRange(1, -100, 100, 2);
  m.setColumnType(2, SheetCellType::Date);
  m.setColumnType(3, SheetCellType::Check);

  struct Case {
    int column;
    QVariant in;
    bool accepted;
    QString shown;
  };
  const Case cases[] = {
      {0, QStringLiteral("00123"), true, QStringLiteral("00123")}, // text stays text
      {1, QStringLiteral(" 12.345 "), true, QStringLiteral("12.35")},
      {1, 100, true, QStringLiteral("100.00")},
      {1, 100.01, false, QStringLiteral("100.00")}, // out of range: the value stays
      {1, QStringLiteral("12abc"), false, QStringLiteral("100.00")},
      {1, QString(), true, QString()}, // emptying is always allowed
      {2, QStringLiteral("2024-02-29 10:00:00"), true, QStringLiteral("2024-02-29")},
      {2, QStringLiteral("2023-02-29"), false, QStringLiteral("2024-02-29")},
      {3, QStringLiteral("0"), true, QString()},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(m.setValue(0, c.column, c.in), c.accepted) << c.in.toString().toStdString();
    EXPECT_EQ(m.text(0, c.column), c.shown) << c.in.toString().toStdString();
  }
  EXPECT_EQ(m.value(0, 3), QVariant(false));
  EXPECT_EQ(m.data(m.index(0, 3), Qt::CheckStateRole), QVariant(Qt::Unchecked));

  // A cell of another type than its column.
  m.setCellType(1, 0, SheetCellType::Number);
  EXPECT_FALSE(m.setValue(1, 0, QStringLiteral("abc")));
  EXPECT_TRUE(m.setValue(1, 0, 7));
  EXPECT_EQ(m.text(1, 0), QStringLiteral("7"));
  EXPECT_EQ(m.data(m.index(1, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

  // Locked columns (the default) take no edits through the model.
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
  m.setColumnLocked(0, false);
  EXPECT_TRUE(m.setData(m.index(0, 0), QStringLiteral("新值")));
  EXPECT_EQ(m.text(0, 0), QStringLiteral("新值"));
}

TEST(SheetView, ColoursByColumnCellAndRow) {
  SheetModel m;
  m.setColumnCount(2);
  m.setRowCount(3);
  m.setColumnForeColor(1, Qt::blue);
  m.setCellForeColor(2, 1, Qt::red);
  m.setRowBackColor(1, QColor(255, 255, 192));
  EXPECT_EQ(m.foreColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(m.foreColor(0, 1), QColor(Qt::blue));
  EXPECT_EQ(m.foreColor(2, 1), QColor(Qt::red));
  EXPECT_EQ(m.backColor(1, 0), QColor(255, 255, 192));
  EXPECT_EQ(m.backColor(0, 0), QColor(Qt::white));
  m.setRowCount(1); // rows that went keep nothing behind
  m.setRowCount(3);
  EXPECT_EQ(m.backColor(1, 0), QColor(Qt::white));
  EXPECT_EQ(m.foreColor(2, 1), QColor(Qt::blue));
}

TEST(SheetView, SizesInTwipsFrozenAndHiddenColumns) {
  SheetView view;
  SheetModel &m = *view.sheet();
  m.setColumnCount(6);
  m.setRowCount(40);
  for (int c = 0; c < 6; ++c) {
    m.setHeaderText(c, QStringLiteral("列%1").arg(c + 1));
    view.setColumnWidthTwips(c, 1500);
    for (int r = 0; r < 40; ++r)
      m.setValue(r, c, QStringLiteral("%1-%2").arg(r + 1).arg(c + 1));
  }
  view.setRowHeightTwips(3, 600);
  view.setHeaderHeightTwips(450);
  EXPECT_EQ(view.columnWidth(0), 100);
  EXPECT_EQ(view.columnWidthTwips(0), 1500);
  EXPECT_EQ(view.rowHeight(3), 40);
  EXPECT_EQ(view.horizontalHeader()->height(), 30);
  EXPECT_EQ(SheetView::pointsToTwips(25), 500);

  view.setColumnHidden(1, true);
  view.setFrozenColumns(2);
  view.resize(400, 300);
  view.show();
  auto *frozen = view.findChild<QTableView *>(QStringLiteral("frozenColumns"));
  ASSERT_NE(frozen, nullptr);
  EXPECT_FALSE(frozen->isColumnHidden(0));
  EXPECT_TRUE(frozen->isColumnHidden(1)); // hidden stays hidden when frozen
  EXPECT_TRUE(frozen->isColumnHidden(2));
  EXPECT_EQ(frozen->width(), 101); // column 0 and its edge
  EXPECT_EQ(frozen->rowHeight(3), 40);
  // The frozen columns sit right of the row numbers, over the sheet's own
  // first column, also once more rows have widened the row numbers.
  QApplication::processEvents();
  EXPECT_EQ(frozen->x(), view.viewport()->x());
  m.setRowCount(40000);
  QApplication::processEvents();
  ASSERT_GT(view.viewport()->x(),
            view.verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("40")));
  EXPECT_EQ(frozen->x(), view.viewport()->x());
  m.setRowCount(40);
  QApplication::processEvents();
  EXPECT_EQ(frozen->x(), view.viewport()->x());

  // Scrolling down moves the frozen columns along; scrolling right does not.
  view.verticalScrollBar()->setValue(200);
  EXPECT_EQ(frozen->verticalScrollBar()->value(), 200);
  view.horizontalScrollBar()->setValue(150);
  EXPECT_EQ(frozen->horizontalScrollBar()->value(), 0);
  test::grabWidget(&view, QStringLiteral("sheet_view_frozen"));

  view.setFrozenColumns(0);
  EXPECT_EQ(view.findChild<QTableView *>(QStringLiteral("frozenColumns")), nullptr);
}

TEST(SheetView, SelectionBlocksActiveCellAndDoubleClicks) {
  SheetView view;
  SheetModel &m = *view.sheet();
  m.setColumnCount(5);
  m.setRowCount(10);
  view.addSelectionBlock(1, 1, 2, 3);
  view.addSelectionBlock(8, 4, 6, 4);   // corners in any order
  view.addSelectionBlock(20, 0, 30, 0); // clamped to the sheet
  const QList<QRect> blocks = view.selectionBlocks();
  ASSERT_EQ(blocks.size(), 3);
  EXPECT_EQ(blocks[0], QRect(QPoint(1, 1), QPoint(3, 2)));
  EXPECT_EQ(blocks[1], QRect(QPoint(4, 6), QPoint(4, 8)));
  EXPECT_EQ(blocks[2], QRect(QPoint(0, 9), QPoint(0, 9)));
  view.clearSelectionBlocks();
  EXPECT_TRUE(view.selectionBlocks().isEmpty());

  EXPECT_EQ(view.activeRow(), -1);
  view.setActiveCell(4, 2);
  EXPECT_EQ(view.activeRow(), 4);
  EXPECT_EQ(view.activeColumn(), 2);

  QSignalSpy spy(&view, &SheetView::sheetDoubleClicked);
  emit view.doubleClicked(m.index(3, 1));
  emit view.horizontalHeader()->sectionDoubleClicked(2);
  ASSERT_EQ(spy.size(), 2);
  EXPECT_EQ(spy[0], (QVariantList{3, 1}));
  EXPECT_EQ(spy[1], (QVariantList{-1, 2}));
}

// Each cell of a table of texts, alignments, states and sizes drawn by the
// grid and by the view's style itself, pixel for pixel.
void expectDrawnAsTheStyleDraws(SheetView &view) {
  view.resize(300, 200);
  QStyle *style = view.style();
  const QString texts[] = {QStringLiteral("公司5"),
                           QStringLiteral("123,456.50"),
                           QStringLiteral("Mixed 中文 and Latin"),
                           QStringLiteral("a text far too long for the narrow cell it is shown in"),
                           QStringLiteral("two\nlines"),
                           QStringLiteral("two") + QChar(QChar::LineSeparator) + QStringLiteral("lines"),
                           QStringLiteral("wrapped words wrapped words"),
                           QString()};
  const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                  Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                                  Qt::AlignRight | Qt::AlignBottom};
  const QStyle::State states[] = {QStyle::State_Enabled | QStyle::State_Active,
                                  QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected,
                                  QStyle::State_Enabled | QStyle::State_Selected, QStyle::State_None,
                                  QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus};
  const QSize sizes[] = {{120, 16}, {61, 16}, {200, 9}, {90, 40}};
  int cases = 0;
  for (const QString &text : texts)
    for (const Qt::Alignment align : aligns)
      for (const QStyle::State state : states)
        for (const QSize size : sizes)
          for (const bool wrap : {false, true}) {
            QStyleOptionViewItem opt;
            opt.initFrom(view.viewport());
            opt.widget = &view;
            opt.rect = QRect(QPoint(7, 5), size);
            opt.text = text;
            opt.displayAlignment = align;
            opt.state = state;
            opt.showDecorationSelected = true;
            opt.textElideMode = Qt::ElideRight;
            opt.features = QStyleOptionViewItem::HasDisplay;
            if (wrap)
              opt.features |= QStyleOptionViewItem::WrapText;
            if (cases % 3 == 0)
              opt.backgroundBrush = QColor(0xD8, 0xE4, 0xF0);
            if (cases % 4 == 1)
              opt.palette.setColor(QPalette::Text, Qt::red);
            QImage byStyle(size + QSize(20, 12), QImage::Format_ARGB32_Premultiplied);
            byStyle.fill(Qt::white);
            QImage byGrid = byStyle;
            {
              QPainter p(&byStyle);
              style->drawControl(QStyle::CE_ItemViewItem, &opt, &p, &view);
            }
            {
              QPainter p(&byGrid);
              QStyleOptionViewItem mine = opt;
              drawSheetItem(style, &p, mine);
            }
            ASSERT_EQ(byGrid, byStyle)
                << "text \"" << text.toStdString() << "\" alignment " << int(align) << " state " << int(state)
                << " size " << size.width() << "x" << size.height() << (wrap ? " wrapped" : "");
            ++cases;
          }
}

TEST(SheetCellPainting, EveryCellLooksAsTheStyleDrawsIt) {
  // The grid draws a plain line of text itself: it must land on the very
  // pixels the style gives it, whatever its alignment, state and size, and
  // every other cell must be left to the style: Fusion as it is, under the
  // program's skin (its palette and style sheet, as the program runs), and
  // under the frozen columns' own sheet.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(fusion);
  SheetView plain, skinned, frozen;
  plain.setStyle(fusion.get());
  for (SheetView *v : {&skinned, &frozen}) {
    v->setStyle(fusion.get());
    v->setPalette(Skin::palette());
  }
  skinned.setStyleSheet(Skin::styleSheet());
  frozen.setStyleSheet(Skin::styleSheet() +
                       QStringLiteral("QTableView { border-right: 1px solid #7f9db9; }"));
  for (SheetView *view : {&plain, &skinned, &frozen}) {
    SCOPED_TRACE(view->styleSheet().isEmpty() ? "Fusion"
                                              : "style sheet " + view->styleSheet().right(40).toStdString());
    expectDrawnAsTheStyleDraws(*view);
  }
}

// The grid's lines, drawn by the view as fills, land on the pixels a plain
// QTableView strokes them on: the same cells, sizes, hidden rows and columns
// and scroll position, painted over a region of several areas (one of them a
// single pixel wide, where Qt's line has no length), left to right and right
// to left, with alternating colours and a grid colour the skin's sheet may set.
TEST(SheetGridPainting, LinesLandWhereATableViewStrokesThem) {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(fusion);
  SheetModel m;
  m.setColumnCount(7);
  m.setRowCount(40);
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 7; ++c)
      m.setValue(r, c, QStringLiteral("%1-%2 公司").arg(r).arg(c));
  const QRegion region = QRegion(0, 0, 230, 90) + QRegion(250, 20, 1, 130) + QRegion(120, 140, 200, 1) +
                         QRegion(10, 170, 400, 60);
  int compared = 0;
  for (const bool skinned : {false, true})
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
      for (const bool alternate : {false, true})
        for (const bool scrolled : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << "skinned " << skinned << " rtl " << (direction == Qt::RightToLeft) << " alternate "
                       << alternate << " scrolled " << scrolled);
          SheetView view;
          view.setSourceModel(&m);
          QTableView table;
          table.setModel(view.model());
          table.setItemDelegate(view.itemDelegate());
          // Both views alike in all but how their lines are drawn.
          for (QTableView *v : {static_cast<QTableView *>(&view), &table}) {
            v->setStyle(fusion.get());
            if (skinned) {
              v->setPalette(Skin::palette());
              v->setStyleSheet(Skin::styleSheet() +
                               QStringLiteral("QTableView { gridline-color: #8090a0; }"));
            }
            v->setLayoutDirection(direction);
            v->setAlternatingRowColors(alternate);
            v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            v->verticalHeader()->setMinimumSectionSize(1);
            v->horizontalHeader()->setMinimumSectionSize(1);
            v->verticalHeader()->setFixedWidth(36);
            v->horizontalHeader()->setFixedHeight(20);
            v->resize(420, 260);
            for (int c = 0; c < 7; ++c)
              v->setColumnWidth(c, 40 + 13 * c);
            for (int r = 0; r < 40; ++r)
              v->setRowHeight(r, 14 + r % 5);
            v->setColumnHidden(2, true);
            v->setRowHidden(3, true);
            v->setRowHidden(4, true);
            v->show();
            QApplication::processEvents();
            v->verticalScrollBar()->setValue(scrolled ? 37 : 0);
            v->horizontalScrollBar()->setValue(scrolled ? 25 : 0);
          }
          ASSERT_EQ(view.viewport()->size(), table.viewport()->size());
          QImage byView(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
          byView.fill(Qt::magenta);
          QImage byTable = byView;
          view.viewport()->render(&byView, {}, region, {});
          table.viewport()->render(&byTable, {}, region, {});
          ASSERT_EQ(byView, byTable);
          ++compared;
        }
  EXPECT_EQ(compared, 16);
}

} // namespace
} // namespace tq

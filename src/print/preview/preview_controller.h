#pragma once

#include "print/preview/preview_engine.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tq {

namespace db {
class Database;
}
class DocumentPrinter;

// The preview window without its widgets: toolbar states, zoom, paging, the
// page's place in the view and adjust mode. The window shows this state and
// hands every user action here. Geometry is in twips (15 per pixel), as the
// page's millimetres convert at 1440 twips per inch.
class PreviewController {
public:
  static constexpr int kMargin = 600;    // twips kept clear around the page
  static constexpr int kScrollBar = 270; // twips a scroll bar takes
  // The smallest zoom a fit gives, for views smaller than their margins.
  static constexpr float kMinimumFit = 0.05f;
  // One nudge, mm.
  static constexpr float kStep = 0.5f;

  enum class ItemKind { Button, Label, EditBox, SplitButton };
  struct ToolItem {
    QString caption; // what the command dispatcher goes by
    ItemKind kind = ItemKind::Button;
    int id = 0; // picks the icon only; ids repeat
    int width = 68;
    bool separator = false;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    QString text; // labels and the page box: what they show
  };
  // Toolbar positions, counted from 1.
  enum Position {
    Print = 1,
    PageSetup,
    First,
    Previous,
    PageLabel,
    PageBox,
    PageOf,
    PageCountLabel,
    PageTail,
    Next,
    Last,
    ZoomIn,
    Ratio,
    ZoomOut,
    Actual,
    PageWidthFit,
    WholePage,
    Adjust,
    Left,
    Down,
    Up,
    Right,
    Quit
  };
  static const QStringList kRatioItems; // "200%" ... "25%"

  enum class Pointer { Arrow, ZoomIn, ZoomOut };

  // Where the page and its furniture stand in the view, twips.
  struct Layout {
    QRect page;  // PrvPic
    QRect shape; // the outline 15 twips outside the page
    bool hShown = false, vShown = false;
    int hMax = 0, vMax = 0; // pixels; the values start at 0
    QRect hBar, vBar;
  };
  // The page layout for a view of W x H and a page of w x h twips.
  static Layout layoutFor(QSize view, QSize page);

  struct Hooks {
    // Shows the print settings dialog with this caption; true when confirmed.
    std::function<bool(const QString &caption)> printSettings;
    // Prints the document; true when it printed.
    std::function<bool()> printDoc;
    // The report page set-up.
    std::function<void()> pageSet;
  };

  PreviewController(PreviewEngine &engine, db::Database &db);
  PreviewController(PreviewEngine &engine, db::Database &db, Hooks hooks);
  ~PreviewController();
  PreviewController(const PreviewController &) = delete;
  PreviewController &operator=(const PreviewController &) = delete;

  PreviewEngine &engine() { return engine_; }
  // The window the print settings dialog opens over.
  void setDialogParent(QWidget *parent) { dialogParent_ = parent; }

  // A fresh toolbar and status for the mode, the paging buttons, the whole
  // page fitted; adjust mode off.
  void activate();
  // Runs the command of a toolbar item by its caption.
  void execute(const QString &caption);
  // A press on the page at (x, y) twips of the page picture.
  void pressOnPage(int x, int y);
  // The view was resized (twips). While the window is up this refits the page.
  void setViewSize(QSize view);
  // Scroll bar values (pixels) as the user leaves them.
  void scrollH(int value);
  void scrollV(int value);
  void unload() { viewReady_ = false; }

  // What the window shows.
  const QList<ToolItem> &items() const { return items_; }
  const ToolItem &item(int position) const { return items_[position - 1]; }
  QString zoomPane() const { return zoomPane_; }
  Pointer pointer() const;
  const QImage &picture() const { return picture_; }
  const Layout &layout() const { return layout_; }
  QSize viewSize() const { return view_; }
  bool viewReady() const { return viewReady_; }
  bool adjusting() const { return item(Adjust).checked; }
  int drawCount() const { return drawCount_; }
  // Counts the placings of the page; scroll bars start afresh at each.
  int layoutCount() const { return layoutCount_; }
  bool closeRequested() const { return closeRequested_; }

  // Commands the dispatcher runs.
  void UpdatePageButtons();
  void ZoomToWholePage();
  void redraw();

private:
  void buildCommandBars();
  void zoomStep(bool in);
  void switchAdjust();
  void nudge(float dx, float dy);
  bool writeStep(const QString &element, const QString &column, float step);
  void printCommand();
  void printBill();
  float fitted(double available, float pageMm) const;
  void place(QSize page);

  PreviewEngine &engine_;
  db::Database &db_;
  std::unique_ptr<DocumentPrinter> printer_;
  Hooks hooks_;
  QList<ToolItem> items_;
  QString zoomPane_ = QStringLiteral("显示比例: 100%");
  QImage picture_;
  QSize view_;
  QSize pageSize_; // the picture's size in twips at the last layout
  Layout layout_;
  QWidget *dialogParent_ = nullptr;
  bool viewReady_ = false;
  bool closeRequested_ = false;
  int drawCount_ = 0;
  int layoutCount_ = 0;
};

} // namespace tq

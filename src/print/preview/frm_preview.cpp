/*
 * Builds a print preview dialog out of Qt widgets and keeps it in step with a controller, which
 * holds the state and works in twips while the widgets work in pixels. Toolbar commands, page
 * presses, scrolling and view resizes are handed to the controller, and sync then copies its
 * items, picture, layout and pointer back to the widgets. The controller's draw and layout counts
 * tell sync whether the picture or the scroll ranges have to be set again. The widgets must all be
 * built before the first sync, and the view must have its laid-out size before the controller is
 * activated.
 */
#include "print/preview/frm_preview.h"

#include "platform/controls/command_bars.h"
#include "platform/controls/status_bar.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/cursor_file.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/units.h"
#include "platform/ui/window_routines.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tq {

namespace {

using Ctl = PreviewController;

// Rounds the four numbers separately, so the right edge can land a pixel away from its own
// rounding. At 15 twips to the pixel, x 22 and width 22 both give 1 and the box ends at 2, though
// 44 twips would round to 3.
QRect pixels(const QRect &twips) {
  const auto p = [](int t) { return int(roundHalfEven(t / kTwipsPerPixel)); };
  return QRect(p(twips.x()), p(twips.y()), p(twips.width()), p(twips.height()));
}

// A magnifier with a plus or a minus for the two zoom modes.
QIcon magnifier(bool plus) {
  QPixmap pm(32, 32);
  // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 70, 120), 3));
  p.setBrush(QColor(220, 235, 250));
  p.drawEllipse(QRectF(3, 3, 19, 19));
  p.setPen(QPen(QColor(40, 70, 120), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(20, 20), QPointF(29, 29));
  p.setPen(QPen(QColor(40, 70, 120), 2.5));
  p.drawLine(QPointF(8, 12.5), QPointF(17, 12.5));
  if (plus)
    p.drawLine(QPointF(12.5, 8), QPointF(12.5, 17));
  return QIcon(pm);
}

// A page with a figure or word on it, for the ratio and fit commands.
QIcon pageIcon(const QString &mark) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(90, 90, 90));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(5.5, 2.5, 21, 27));
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(40, 70, 120));
  p.drawText(QRect(5, 2, 22, 28), Qt::AlignCenter, mark);
  return QIcon(pm);
}

// Takes the command table's id, not the toolbar position. An id without a case gives a null icon,
// and 112 is the page with no mark on it.
QIcon iconOf(int id) {
  QStyle *s = QApplication::style();
  switch (id) {
  case 101:
    return s->standardIcon(QStyle::SP_DialogSaveButton);
  case 102:
    return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  case 103:
    return s->standardIcon(QStyle::SP_MediaSkipBackward);
  case 104:
    return s->standardIcon(QStyle::SP_MediaSeekBackward);
  case 105:
    return s->standardIcon(QStyle::SP_MediaSeekForward);
  case 106:
    return s->standardIcon(QStyle::SP_MediaSkipForward);
  case 107:
    return magnifier(true);
  case 108:
    return pageIcon(QStringLiteral("%"));
  case 109:
    return magnifier(false);
  case 110:
    return pageIcon(QStringLiteral("1:1"));
  case 111:
    return pageIcon(QStringLiteral("↔"));
  case 112:
    return pageIcon(QString());
  case 201:
    return s->standardIcon(QStyle::SP_FileDialogContentsView);
  case 203:
    return s->standardIcon(QStyle::SP_ArrowLeft);
  case 204:
    return s->standardIcon(QStyle::SP_ArrowDown);
  case 205:
    return s->standardIcon(QStyle::SP_ArrowUp);
  case 206:
    return s->standardIcon(QStyle::SP_ArrowRight);
  case 113:
    return s->standardIcon(QStyle::SP_DialogCloseButton);
  default:
    return {};
  }
}

// Every preview shows the same toolbar pictures: they are read from the
// style or drawn once for the program, not for each window (reading the
// style's pictures was most of a preview's making). A new style, icon theme
// or program font makes them afresh.
QIcon keptIconOf(int id) {
  struct Kept {
    QPointer<QStyle> style;
    QString theme;
    QString font; // the key: no font is kept past the program's end
    QHash<int, QIcon> icons;
  };
  static Kept kept;
  QStyle *style = QApplication::style();
  const QString theme = QIcon::themeName();
  const QString font = QApplication::font().key();
  // The guarded pointer turns null when its style is destroyed, so a new style is noticed even if
  // it is created at the old one's address. Any difference drops all the icons together.
  if (kept.style != style || kept.theme != theme || kept.font != font)
    kept = Kept{style, theme, font, {}};
  // A null icon is kept as well, so an id without a picture is looked up in iconOf once only.
  auto it = kept.icons.constFind(id);
  if (it == kept.icons.constEnd())
    it = kept.icons.insert(id, iconOf(id));
  return *it;
}

// Both files are read on the first call, whichever cursor is asked for, and the result stays for
// the program's life. A cursor that did not load stays empty, and sync then shows the arrow.
const std::optional<QCursor> &zoomCursor(bool in) {
  static const std::optional<QCursor> zoomIn =
      loadCursorFile(ProgramFolder::resolve(QStringLiteral("Bin/ZoomIn.cur")));
  static const std::optional<QCursor> zoomOut =
      loadCursorFile(ProgramFolder::resolve(QStringLiteral("Bin/ZoomOut.cur")));
  return in ? zoomIn : zoomOut;
}

// The view: its resizes refit the page.
class PageView : public QWidget {
public:
  PageView(std::function<void()> resized, QWidget *parent) : QWidget(parent), resized_(std::move(resized)) {}

protected:
  void resizeEvent(QResizeEvent *) override { resized_(); }

private:
  std::function<void()> resized_;
};

} // namespace

FrmPreview::FrmPreview(PreviewEngine &engine, db::Database &db, QWidget *parent)
    : FrmPreview(engine, db, PreviewController::Hooks{}, parent) {}

FrmPreview::FrmPreview(PreviewEngine &engine, db::Database &db, PreviewController::Hooks hooks,
                       QWidget *parent)
    : QDialog(parent), controller_(engine, db, std::move(hooks)) {
  controller_.setDialogParent(this);
  build();
}

FrmPreview::~FrmPreview() = default;

void FrmPreview::build() {
  setObjectName(QStringLiteral("FrmPreview"));
  // Read once, here: the caption has to be in the engine before the window is constructed.
  const QString caption = controller_.engine().Caption;
  setWindowTitle(caption.isEmpty() ? QStringLiteral("打印预览") : caption);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  SetFormIcon(this);
  QFont font = this->font();
  font.setPointSize(9);

  bars_ = new CommandBars(this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  QList<CommandItem> ratio;
  // Must have an id for each entry of kRatioItems, as both are read with the same index. The
  // Execute handler below ignores the id and runs the caption, so 307 standing twice does not
  // matter to it.
  const int ratioIds[] = {308, 307, 307, 306, 305, 304};
  for (int i = 0; i < Ctl::kRatioItems.size(); ++i) {
    CommandItem item(ratioIds[i], Ctl::kRatioItems[i]);
    if (i == 3)
      item.group();
    ratio << item;
  }
  // Buttons carry their position as id, as ids of the table repeat; the
  // table's id picks the icon.
  QList<CommandItem> buttons;
  // Positions count from 1. Labels and the page box are left out here and inserted as widgets once
  // the toolbar exists.
  for (int p = 1; p <= int(controller_.items().size()); ++p) {
    const Ctl::ToolItem &t = controller_.item(p);
    if (t.kind == Ctl::ItemKind::Label || t.kind == Ctl::ItemKind::EditBox)
      continue;
    // A picture found by caption goes first; the one for the table's id only fills in where there
    // is none.
    QIcon icon = tq::commandIcon(t.caption);
    if (icon.isNull())
      icon = keptIconOf(t.id);
    CommandItem item(p, t.caption, icon, t.kind == Ctl::ItemKind::SplitButton ? ratio : QList<CommandItem>{});
    if (t.kind == Ctl::ItemKind::SplitButton)
      item.split();
    if (t.separator)
      item.group();
    // These three are made checkable so that sync can show the controller's checked state on them.
    if (p == Ctl::ZoomIn || p == Ctl::ZoomOut || p == Ctl::Adjust)
      item.check();
    buttons << item;
  }
  toolBar_ = bars_->addToolBar(QStringLiteral("系统"), buttons, true);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setFont(font);
  connect(bars_, &CommandBars::Execute, this, [this](int, const QString &caption) { execute(caption); });

  // Labels and the page box stand before "后页".
  QAction *next = bars_->action(Ctl::Next);
  // Each widget goes in directly before the same action, so they end up in the order of their
  // positions.
  for (int p = Ctl::PageLabel; p <= Ctl::PageTail; ++p) {
    const Ctl::ToolItem &t = controller_.item(p);
    QWidget *w = nullptr;
    if (t.kind == Ctl::ItemKind::EditBox) {
      pageBox_ = new QLineEdit(t.text, toolBar_);
      pageBox_->setObjectName(QStringLiteral("PageBox"));
      pageBox_->setAlignment(Qt::AlignCenter);
      pageBox_->setFocusPolicy(Qt::ClickFocus);
      pageBox_->setFixedWidth(t.width);
      w = pageBox_;
    } else {
      auto *label = new QLabel(t.text, toolBar_);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignCenter);
      label->setFixedWidth(t.width);
      if (p == Ctl::PageCountLabel)
        label->setObjectName(QStringLiteral("PageCount"));
      // PageLabel takes slot 0 and PageOf slot 1, with the later labels following on, which steps
      // over the page box. sync reads slot 2 as the page count, so PageCountLabel has to come
      // right after PageOf.
      pageLabels_[p == Ctl::PageLabel ? 0 : p - Ctl::PageOf + 1] = label;
      w = label;
    }
    w->setFont(font);
    toolBar_->insertWidget(next, w);
  }
  // Taken after the widgets are inserted, so entry 0 is position 1 and so on. This holds only
  // while the toolbar's order is the table's order; sync, itemAction and the sizes below rely on
  // it.
  for (QAction *a : toolBar_->actions())
    if (!a->isSeparator())
      positions_ << a;
  // The labels and the page box are not tool buttons, so the cast skips them and they keep the
  // widths given above.
  for (int p = 1; p <= positions_.size(); ++p)
    if (auto *button = qobject_cast<QToolButton *>(toolBar_->widgetForAction(positions_[p - 1])))
      button->setFixedSize(controller_.item(p).width, 56);
  layout->addWidget(toolBar_);

  // The callback reads view_ when it runs and, through sync, the scroll bars and status bar made
  // further down, so no resize may reach the view before build has finished.
  view_ = new PageView(
      [this] {
        // Pixels to twips: at 15 twips to the pixel, a view of 800 by 600 is passed on as 12000 by
        // 9000.
        controller_.setViewSize(view_->size() * int(kTwipsPerPixel));
        sync();
      },
      this);
  view_->setObjectName(QStringLiteral("VsPrint"));
  view_->setAutoFillBackground(true);
  QPalette pal = view_->palette();
  pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
  view_->setPalette(pal);
  layout->addWidget(view_, 1);
  layout->setContentsMargins(2, 0, 2, 0);

  shape_ = new QFrame(view_);
  shape_->setObjectName(QStringLiteral("Shape1"));
  shape_->setStyleSheet(
      QStringLiteral("QFrame#Shape1 { border: 1px solid #FFBD69; background: transparent; }"));
  shape_->hide();
  page_ = new QLabel(view_);
  page_->setObjectName(QStringLiteral("PrvPic"));
  page_->setAutoFillBackground(true);
  page_->hide();
  // A plain label does not report presses, so the window watches its events in eventFilter.
  page_->installEventFilter(this);
  // The bars are children of the view outside any layout; sync places them from the controller's
  // layout.
  hScroll_ = new QScrollBar(Qt::Horizontal, view_);
  vScroll_ = new QScrollBar(Qt::Vertical, view_);
  hScroll_->setObjectName(QStringLiteral("HScroll1"));
  vScroll_->setObjectName(QStringLiteral("VScroll1"));
  for (QScrollBar *bar : {hScroll_, vScroll_}) {
    bar->setSingleStep(40);
    bar->setPageStep(40);
    // The page moves when the thumb is let go, not while it is dragged.
    bar->setTracking(false);
    bar->hide();
  }
  connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) {
    controller_.scrollH(v);
    sync();
  });
  connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) {
    controller_.scrollV(v);
    sync();
  });

  statusBar_ = new StatusBar(this);
  statusBar_->setFont(font);
  statusBar_->addPane(1, QStringLiteral("打印预览"), 0, true);
  statusBar_->addPane(2, QString(), 250);
  statusBar_->addPane(3, QStringLiteral("|"));
  // Panes are added with ids from 1 but fetched here by an index from 0, so the divider added as 3
  // is 2 here, and the zoom pane added as 4 is 3 in sync.
  if (QWidget *divider = statusBar_->paneWidget(2))
    divider->setStyleSheet(QStringLiteral("color: #ABABAB;"));
  statusBar_->addPane(4, controller_.zoomPane(), 250);
  layout->addWidget(statusBar_);
}

// Gives null for a position outside 1 to the number of items.
QAction *FrmPreview::itemAction(int position) const {
  return position >= 1 && position <= positions_.size() ? positions_[position - 1] : nullptr;
}

void FrmPreview::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Only the first showing activates. A window shown again, or activated by the caller beforehand,
  // is not set up again from here.
  if (!activated_)
    activate();
}

void FrmPreview::activate() {
  activated_ = true;
  // Lays the children out now, so that the view's size read next is the real one and not that from
  // before the layout.
  if (QLayout *l = layout())
    l->activate();
  controller_.setViewSize(view_->size() * int(kTwipsPerPixel));
  controller_.activate();
  sync();
}

// The toolbar is brought up to date before the close request is looked at; accept then leads
// through done, which unloads the controller.
void FrmPreview::execute(const QString &caption) {
  controller_.execute(caption);
  sync();
  if (controller_.closeRequested())
    accept();
}

// The pixel is relative to the page label's corner, not the view's, so the page's scrolled place
// needs no correction here. Fractions of a twip are cut off.
void FrmPreview::pressOnPage(QPoint pixel) {
  controller_.pressOnPage(int(pixel.x() * kTwipsPerPixel), int(pixel.y() * kTwipsPerPixel));
  sync();
}

bool FrmPreview::eventFilter(QObject *watched, QEvent *event) {
  // A press of any mouse button counts, and it goes no further once handled.
  if (watched == page_ && event->type() == QEvent::MouseButtonPress) {
    pressOnPage(static_cast<QMouseEvent *>(event)->position().toPoint());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Takes everything from the controller and tells it nothing, so it can be called after any change
// and repeated without harm to the controller's state.
void FrmPreview::sync() {
  for (int p = 1; p <= positions_.size(); ++p) {
    const Ctl::ToolItem &t = controller_.item(p);
    QAction *a = positions_[p - 1];
    a->setVisible(t.visible);
    a->setEnabled(t.enabled);
    if (a->isCheckable())
      a->setChecked(t.checked);
  }
  // A separator shows only between shown items, so hidden groups leave no
  // doubled bars behind.
  const QList<QAction *> all = toolBar_->actions();
  // Looks back over all earlier items but ahead only to the next separator. With A, bar, hidden B,
  // bar, C, the first bar has nothing shown after it and goes, while the second has A before and C
  // after and stays, leaving one bar.
  bool shownBefore = false;
  for (qsizetype i = 0; i < all.size(); ++i) {
    if (!all[i]->isSeparator()) {
      shownBefore = shownBefore || all[i]->isVisible();
      continue;
    }
    bool shownAfter = false;
    for (qsizetype j = i + 1; j < all.size() && !all[j]->isSeparator(); ++j)
      shownAfter = shownAfter || all[j]->isVisible();
    all[i]->setVisible(shownBefore && shownAfter);
  }
  // The page number and the count are shown whole, however many pages:
  // their room grows past the table's width where the digits need it.
  const auto show = [this](auto *w, int position, int frame) {
    const Ctl::ToolItem &t = controller_.item(position);
    w->setText(t.text);
    // With a table width of 40, digits 46 pixels long and a frame of 12 give 58; a shorter text
    // later brings the width back to 40.
    const int width = std::max(t.width, w->fontMetrics().horizontalAdvance(t.text) + frame);
    // A fixed width sets both minimum and maximum, so both are compared; an unchanged width then
    // causes no new toolbar layout.
    if (w->minimumWidth() != width || w->maximumWidth() != width)
      w->setFixedWidth(width);
  };
  show(pageBox_, Ctl::PageBox, 12); // the box's frame and margins
  show(pageLabels_[2], Ctl::PageCountLabel, 4);
  statusBar_->setPaneText(3, controller_.zoomPane());

  // The converted picture is set only for a new draw count. While the picture is null the count is
  // not noted, so a later sync tries again.
  if (controller_.drawCount() != shownDraw_ && !controller_.picture().isNull()) {
    shownDraw_ = controller_.drawCount();
    page_->setPixmap(QPixmap::fromImage(controller_.picture()));
    page_->show();
  }
  const Ctl::Layout &l = controller_.layout();
  // A new layout starts with both bars at 0. The count is noted first, so a sync entered from
  // within this block does not repeat it.
  if (controller_.layoutCount() != shownLayoutCount_) {
    shownLayoutCount_ = controller_.layoutCount();
    for (QScrollBar *bar : {hScroll_, vScroll_}) {
      // Without the block, going back to 0 would emit valueChanged, which calls the controller's
      // scroll and sync again from inside this one.
      const QSignalBlocker block(bar);
      bar->setValue(0);
    }
    // Set after the value is 0, so a smaller maximum of 0 or more has no old value to pull in and
    // emits no scroll.
    hScroll_->setMaximum(l.hMax);
    vScroll_->setMaximum(l.vMax);
    hScroll_->setGeometry(pixels(l.hBar));
    vScroll_->setGeometry(pixels(l.vBar));
    hScroll_->setVisible(l.hShown);
    vScroll_->setVisible(l.vShown);
  }
  // Done on every sync once something is drawn, not only for a new layout, because scrolling moves
  // the page too. The raising order keeps the page above the frame and the bars above the page.
  if (controller_.drawCount() > 0) {
    page_->setGeometry(pixels(l.page));
    shape_->setGeometry(pixels(l.shape));
    shape_->show();
    page_->raise();
    hScroll_->raise();
    vScroll_->raise();
  }

  switch (controller_.pointer()) {
  case Ctl::Pointer::ZoomIn:
  case Ctl::Pointer::ZoomOut:
    // An empty cursor means its file gave none, so the plain arrow stands in for it.
    if (const auto &cursor = zoomCursor(controller_.pointer() == Ctl::Pointer::ZoomIn))
      page_->setCursor(*cursor);
    else
      page_->setCursor(Qt::ArrowCursor);
    break;
  case Ctl::Pointer::Arrow:
    page_->setCursor(Qt::ArrowCursor);
    break;
  }
}

// Accepting and rejecting a dialog both end here, so the controller is unloaded whichever way the
// window is closed, before the dialog hides.
void FrmPreview::done(int result) {
  controller_.unload();
  QDialog::done(result);
}

} // namespace tq

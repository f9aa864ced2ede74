/*
 * Shows a property model as a two-column tree with a description pane below. The model's signals
 * drive the rows: rebuild() makes them afresh, syncStates() adjusts them in place and dropRows()
 * takes one out. Each item row holds a bare pointer to its PropItem, so rows must be gone before
 * their items are. Edits made here go back through the model's commitValue() and clickButton(),
 * and the current row is passed to it as the selected item.
 */
#include "platform/controls/property_grid.h"

#include "platform/controls/property_grid_delegate.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tq {

PropertyGrid::PropertyGrid(QWidget *parent)
    : QWidget(parent), model_(new PropertyGridModel(this)), rows_(new QStandardItemModel(this)),
      view_(new QTreeView(this)), description_(new QLabel), descriptionPane_(new QScrollArea(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(descriptionPane_);

  view_->setModel(rows_);
  view_->setItemDelegate(new PropertyGridDelegate(this));
  view_->setHeaderHidden(true);
  view_->setRootIsDecorated(true);
  view_->setIndentation(12);
  view_->setUniformRowHeights(false);
  view_->setAlternatingRowColors(false);
  view_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->header()->setStretchLastSection(true);
  view_->installEventFilter(this);

  description_->setWordWrap(true);
  description_->setTextFormat(Qt::PlainText);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description_->setMargin(4);
  // The pane keeps its height; a long description scrolls in it rather than
  // being cut off mid-sentence.
  descriptionPane_->setWidget(description_);
  // The label takes the pane's width, so its text wraps there and scrolls only downwards.
  descriptionPane_->setWidgetResizable(true);
  descriptionPane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  descriptionPane_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  descriptionPane_->setFixedHeight(72);
  descriptionPane_->setFrameShape(QFrame::StyledPanel);

  connect(model_, &PropertyGridModel::changed, this, &PropertyGrid::rebuild);
  // Rows carry pointers to the model's items: they go before the items do.
  connect(model_, &PropertyGridModel::aboutToClear, this, [this] { rows_->clear(); });
  connect(model_, &PropertyGridModel::itemAboutToBeRemoved, this, &PropertyGrid::dropRows);
  connect(model_, &PropertyGridModel::itemsChanged, this, &PropertyGrid::syncStates);
  // Queued: the editor of the edit that asked for it closes first.
  connect(
      model_, &PropertyGridModel::selectRequested, this,
      [this](PropItem *item) {
        // The selection may have moved before a queued call runs, so the request counts only while
        // the model still names this item. The pointer is compared before anything is done with
        // it.
        if (item && model_->selectedItem() == item)
          selectItem(item);
      },
      Qt::QueuedConnection);
  // setModel gives the view a new selection model, so this connection must come after it.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    model_->setSelectedItem(selectedItem());
    showDescription();
  });
  // An edit of one value repaints only its row.
  connect(model_, &PropertyGridModel::valueChanged, view_->viewport(), qOverload<>(&QWidget::update));
}

PropertyGrid::~PropertyGrid() {
  // The view goes before the model whose items its rows point to.
  view_->removeEventFilter(this);
  // Deleted by hand, the view is gone before the base destructor deletes the remaining children,
  // the two models among them.
  delete view_;
}

// Cuts a strip of square icons, as wide as the image is high, and makes the mask colour
// transparent. A 32 by 16 image gives two icons; a 16 by 16 one fills the first and returns false.
bool PropertyGrid::loadIcons(const QString &path, QColor mask) {
  QImage image(path);
  // Cleared before the check, so a file that fails to load leaves no icons from the one before.
  icons_[0] = icons_[1] = QPixmap();
  if (image.isNull())
    return false;
  // The loop below reads each pixel as one 32-bit QRgb, which holds only in a format of that
  // layout.
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = mask.rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
        line[x] = 0;
  }
  const int side = image.height();
  for (int i = 0; i < 2 && (i + 1) * side <= image.width(); ++i)
    icons_[i] = QPixmap::fromImage(image.copy(i * side, 0, side, side));
  return !icons_[1].isNull();
}

QPixmap PropertyGrid::icon(int index) const {
  return index >= 0 && index < 2 ? icons_[index] : QPixmap();
}

int PropertyGrid::descriptionHeight() const {
  return descriptionPane_->height();
}

// The caption column's part of the width: 120 of 300 is 0.4. Without a width it answers 0.5, the
// split that rebuild() sets.
double PropertyGrid::captionShare() const {
  const int w = width();
  return w > 0 ? std::clamp(double(view_->columnWidth(0)) / w, 0.0, 1.0) : 0.5;
}

PropItem *PropertyGrid::selectedItem() const {
  return PropertyGridDelegate::itemAt(view_->currentIndex());
}

void PropertyGrid::selectItem(PropItem *item) {
  // Searches depth first, by pointer, and returns the caption cell. An item without a row gives an
  // invalid index, which clears the current row.
  std::function<QModelIndex(const QModelIndex &)> find = [&](const QModelIndex &parent) -> QModelIndex {
    for (int r = 0; r < rows_->rowCount(parent); ++r) {
      const QModelIndex i = rows_->index(r, 0, parent);
      if (PropertyGridDelegate::itemAt(i) == item)
        return i;
      const QModelIndex sub = find(i);
      if (sub.isValid())
        return sub;
    }
    return QModelIndex();
  };
  view_->setCurrentIndex(item ? find(QModelIndex()) : QModelIndex());
  // The view reports no change when the row was already current, so the model is told here as
  // well.
  model_->setSelectedItem(selectedItem());
}

void PropertyGrid::activateValue(PropItem *item) {
  if (!item)
    return;
  // Check items leave before the readOnly test, so clickButton gets the read-only ones too.
  if (item->isCheckItem()) {
    model_->clickButton(item, 1);
    view_->viewport()->update();
    return;
  }
  if (item->readOnly)
    return;
  if (item->kind == PropKind::Color) {
    // A value not yet set opens the dialog on black. A cancelled dialog returns nothing, and the
    // value stays as it was.
    const QColor initial = item->value.isNull() ? QColor(Qt::black) : fromWinColor(item->value.toLongLong());
    if (auto chosen = UiService::instance().chooseColor(initial))
      model_->commitValue(item, qint64(toWinColor(*chosen)));
  } else if (item->kind == PropKind::Font) {
    // The dialog lists the names templates use (宋体) as they are, so the
    // font comes back under the template's own name.
    if (auto chosen = UiService::instance().chooseFont(item->value.value<QFont>()))
      model_->commitValue(item, *chosen);
  } else if (item->kind == PropKind::Picture) {
    // The item's own picture editor: the chosen file's path becomes its value.
    const QString path = UiService::instance().openFileName(
        QStringLiteral("打开"),
        QStringLiteral("图像文件(*.bmp;*.ico;*.jpg;*.png;*.gif)|*.bmp;*.ico;*.jpg;*.png;*.gif"));
    if (!path.isEmpty())
      model_->commitValue(item, path);
  } else {
    selectItem(item);
    // Needs the current row that selectItem has just set; the editor opens in column 1, as
    // captions are not editable.
    view_->edit(view_->currentIndex().siblingAtColumn(1));
  }
}

void PropertyGrid::addRows(QStandardItem *parent, PropItem *item) {
  auto *caption = new QStandardItem(item->caption);
  auto *value = new QStandardItem();
  // Both cells carry the pointer, so the item can be found from either column.
  for (QStandardItem *cell : {caption, value}) {
    cell->setData(QVariant::fromValue<void *>(item), PropertyGridDelegate::ItemRole);
    cell->setToolTip(item->description);
  }
  caption->setEditable(false);
  value->setEditable(!item->readOnly);
  parent->appendRow({caption, value});
  for (int i = 1; i <= item->childCount(); ++i)
    addRows(caption, item->child(i));
}

void PropertyGrid::dropRows(const PropItem *item) {
  std::function<bool(QStandardItem *)> drop = [&](QStandardItem *parent) {
    for (int r = 0; r < parent->rowCount(); ++r) {
      QStandardItem *caption = parent->child(r, 0);
      if (!caption)
        continue;
      if (PropertyGridDelegate::itemAt(caption->index()) == item) {
        // Takes the rows of the item's children along. The row numbers after it shift, so the
        // search ends here.
        parent->removeRow(r);
        return true;
      }
      if (drop(caption))
        return true;
    }
    return false;
  };
  drop(rows_->invisibleRootItem());
}

void PropertyGrid::rebuild() {
  rows_->clear();
  // clear() drops the columns as well as the rows.
  rows_->setColumnCount(2);
  QFont bold = font();
  bold.setBold(true);
  for (int c = 1; c <= model_->categoryCount(); ++c) {
    PropCategory *cat = model_->category(c);
    auto *head = new QStandardItem(cat->caption);
    head->setFont(bold);
    head->setEditable(false);
    head->setBackground(palette().color(QPalette::Button));
    auto *filler = new QStandardItem();
    filler->setEditable(false);
    filler->setBackground(palette().color(QPalette::Button));
    rows_->appendRow({head, filler});
    for (int i = 1; i <= cat->itemCount(); ++i)
      addRows(head, cat->item(i));
  }
  // Hidden items keep their row and position; they are only not shown.
  for (int c = 1; c <= model_->categoryCount(); ++c) {
    // Categories count from 1 and rows from 0, so category c is on row c - 1; the same holds for
    // the items below.
    const QModelIndex head = rows_->index(c - 1, 0);
    PropCategory *cat = model_->category(c);
    view_->setExpanded(head, cat->expanded);
    view_->setRowHidden(c - 1, QModelIndex(), cat->hidden);
    for (int i = 1; i <= cat->itemCount(); ++i)
      view_->setRowHidden(i - 1, head, cat->item(i)->hidden);
  }
  view_->setColumnWidth(0, width() / 2);
  // The rows that were selected are gone, and their description goes with them.
  description_->clear();
}

// Updates editing and visibility on the rows that exist, at every depth. Nothing is rebuilt, so
// the current row and the open branches are kept.
void PropertyGrid::syncStates() {
  std::function<void(QStandardItem *)> walk = [&](QStandardItem *parent) {
    for (int r = 0; r < parent->rowCount(); ++r) {
      QStandardItem *caption = parent->child(r, 0);
      QStandardItem *value = parent->child(r, 1);
      if (const PropItem *item = PropertyGridDelegate::itemAt(caption->index())) {
        if (value)
          value->setEditable(!item->readOnly);
        view_->setRowHidden(r, parent->index(), item->hidden);
      }
      walk(caption);
    }
  };
  for (int c = 0; c < rows_->rowCount(); ++c) {
    // Relies on the top rows standing in category order, one for each, as rebuild() lays them out.
    if (const PropCategory *cat = model_->category(c + 1))
      view_->setRowHidden(c, QModelIndex(), cat->hidden);
    walk(rows_->item(c, 0));
  }
  view_->viewport()->update();
}

void PropertyGrid::showDescription() {
  const PropItem *item = selectedItem();
  description_->setText(item ? item->name() + QLatin1Char('\n') + item->description : QString());
  // The pane may still be scrolled down from a longer text, so the new one starts at its top.
  descriptionPane_->verticalScrollBar()->setValue(0);
}

bool PropertyGrid::eventFilter(QObject *watched, QEvent *event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // The modifiers add up as bits, 1 for Shift, 2 for Ctrl and 4 for Alt, so Shift with Alt sends
    // 5.
    int shift = 0;
    if (key->modifiers() & Qt::ShiftModifier)
      shift |= 1;
    if (key->modifiers() & Qt::ControlModifier)
      shift |= 2;
    if (key->modifiers() & Qt::AltModifier)
      shift |= 4;
    emit keyDown(key->key(), shift);
  }
  // The key is reported but not consumed: the base filter returns false and the tree then handles
  // it as usual.
  return QWidget::eventFilter(watched, event);
}

void PropertyGrid::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Each resize sets the columns back to equal halves, whatever the divider's place was.
  view_->setColumnWidth(0, width() / 2);
}

} // namespace tq

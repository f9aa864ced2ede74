/*
 * Paints the value cells of the grid, opens an editor suited to the item behind a cell, and hands
 * the result to the model. The item is found through the raw pointer kept under ItemRole in the
 * index, so it must stay alive as long as its row does. A typed edit runs through createEditor,
 * setEditorData and setModelData, which ends in commitValue. Ticks, colours, fonts and pictures
 * get no editor; editorEvent passes a click on them to the grid. The two spin box classes let
 * out-of-range text stand while it is typed and correct it when it is read.
 */
#include "platform/controls/property_grid_delegate.h"

#include "platform/controls/property_grid.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/win_color.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tq {

namespace {

// The editor of a text item with a dialog button.
class DialogTextEditor : public QWidget {
public:
  // The click handler holds the model by reference and the item by pointer, so both must outlive
  // this editor. Focus given to the wrapper goes on to the line edit through the proxy; without
  // it, typing would not reach the text.
  DialogTextEditor(QWidget *parent, PropertyGridModel &model, PropItem *item) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit = new QLineEdit(this);
    edit->setFrame(false);
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("…"));
    button->setFixedWidth(20);
    layout->addWidget(edit);
    layout->addWidget(button);
    setFocusProxy(edit);
    QObject::connect(button, &QToolButton::clicked, this, [&model, item] { model.clickButton(item, 0); });
  }
  QLineEdit *edit;
};

// The spin boxes of whole-number and decimal items. The stock spin box drops
// the keystroke that passes its highest value and keeps the digits before it
// (700 typed under 650 became 70); these keep every number as typed and take
// it to the nearest bound when the edit is accepted. A whole-number item
// takes a fraction typed or pasted ("3.7") to the nearest whole number
// rather than joining its digits (37).
const QRegularExpression &wholeNumberForm() {
  // Matches an optional sign and at least one digit: "+5" and "-12" match, "3.7" and an empty text
  // do not.
  static const QRegularExpression form(QStringLiteral("^[+-]?\\d+$"));
  return form;
}

// Nothing typed yet, or only the sign.
bool unfinished(const QString &t) {
  // The validators must not answer Invalid for these, since the spin box would then refuse a
  // leading minus sign and an emptied field.
  return t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+");
}

// validate decides which keystrokes may stay, while fixup and valueFromText both go through
// bounded, so the corrected text and the value read from it agree.
class WholeNumberSpin : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  QValidator::State validate(QString &text, int &) const override {
    const QString t = halfWidthNumber(text.trimmed());
    if (unfinished(t))
      return QValidator::Intermediate;
    // Digits are optional on both sides of the dot, so the half-typed forms "3." and ".5" can
    // stand on the way to a full number.
    static const QRegularExpression typing(QStringLiteral("^[+-]?\\d*(?:\\.\\d*)?$"));
    if (!typing.match(t).hasMatch())
      return QValidator::Invalid;
    if (!wholeNumberForm().match(t).hasMatch())
      return QValidator::Intermediate; // a fraction, rounded when the edit is accepted
    bool ok = false;
    // Read as 64 bits so that a number past the int range can still be compared with the bounds.
    // With a highest value of 650, 700 gives Intermediate and stays in the field; a number too
    // long even for 64 bits clears ok and ends the same way.
    const qlonglong v = t.toLongLong(&ok);
    return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  // Text that holds no number, such as a lone sign, is left as it is.
  void fixup(QString &text) const override {
    if (const std::optional<int> v = bounded(text))
      text = QString::number(*v);
  }
  // When the text holds no number the spin box keeps its current value instead of falling to 0.
  int valueFromText(const QString &text) const override { return bounded(text).value_or(value()); }
  // Plain digits without group separators, because the pattern in validate has no place for them.
  QString textFromValue(int value) const override { return QString::number(value); }

private:
  // Turns text into a whole number within the range, or nullopt when there is no number in it.
  // With a range of 0 to 650, "700" gives 650 and "-5" gives 0.
  std::optional<int> bounded(const QString &text) const {
    const QString t = halfWidthNumber(text.trimmed());
    double v = 0;
    if (wholeNumberForm().match(t).hasMatch()) {
      bool ok = false;
      const qlonglong whole = t.toLongLong(&ok);
      v = ok ? double(whole) : t.startsWith(QLatin1Char('-')) ? -1e300 : 1e300; // more digits than any bound
    } else if (const std::optional<double> n = numberOf(t)) {
      // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
      v = std::round(*n);
    } else {
      return std::nullopt;
    }
    // The clamp must come before the cast, since converting a double outside the int range is
    // undefined. A double holds every int exactly, so the bounds lose nothing here.
    return int(std::clamp(v, double(minimum()), double(maximum())));
  }
};

class DecimalSpin : public QDoubleSpinBox {
public:
  using QDoubleSpinBox::QDoubleSpinBox;

protected:
  // Full-width digits (as an input method types them) read as the digits they show.
  QValidator::State validate(QString &text, int &) const override {
    const QString t = halfWidthNumber(text.trimmed());
    if (unfinished(t))
      return QValidator::Intermediate;
    const QRegularExpressionMatch m = form().match(t);
    if (!m.hasMatch())
      return QValidator::Invalid;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
      return QValidator::Intermediate;
    // Group 1 holds the digits after the dot. With two decimals "1.234" is Intermediate: the third
    // digit may be typed, and rounding waits until the edit is accepted.
    const bool fits = m.captured(1).size() <= decimals() && v >= minimum() && v <= maximum();
    return fits ? QValidator::Acceptable : QValidator::Intermediate;
  }
  // The search for a digit keeps a lone "." out of bounded, which would take the failed conversion
  // for a number too large and send it to a bound.
  void fixup(QString &text) const override {
    const QString t = halfWidthNumber(text.trimmed());
    if (form().match(t).hasMatch() && t.contains(QRegularExpression(QStringLiteral("\\d"))))
      text = textFromValue(bounded(t));
  }
  double valueFromText(const QString &text) const override {
    return bounded(halfWidthNumber(text.trimmed()));
  }
  // Fixed notation, as the pattern in form has no exponent; with two decimals 1.5 shows as "1.50".
  QString textFromValue(double value) const override { return QString::number(value, 'f', decimals()); }

private:
  static const QRegularExpression &form() {
    static const QRegularExpression f(QStringLiteral("^[+-]?\\d*(?:\\.(\\d*))?$"));
    return f;
  }
  // Expects text already trimmed and in half-width digits. A conversion that fails or overflows
  // goes to the lowest value if the text starts with a minus sign, otherwise to the highest.
  double bounded(const QString &t) const {
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
      v = t.startsWith(QLatin1Char('-')) ? minimum() : maximum();
    // With two decimals the scale is 100, so 1.236 becomes 123.6, then 124, then 1.24. Clamping
    // comes last so that rounding cannot carry the value past a bound.
    const double scale = std::pow(10.0, decimals());
    return std::clamp(std::round(v * scale) / scale, minimum(), maximum());
  }
};

// The area of the "…" button, shared by paint and editorEvent so that the drawn button and the
// clickable one coincide. QRect::right() is the last pixel inside the cell: for a cell spanning
// 100 to 299 the button covers 280 to 298, leaving one pixel free at the edge.
QRect dialogButtonRect(const QRect &cell) {
  return QRect(cell.right() - 19, cell.top() + 1, 19, cell.height() - 2);
}

// An item of another kind also gets a combo box when its edit style asks for a list, so the kind
// alone does not settle the editor.
bool hasChoiceList(const PropItem *item) {
  return item->kind == PropKind::Choice || item->editStyle == PropEditStyle::EditableList ||
         item->editStyle == PropEditStyle::PickList;
}

} // namespace

// The grid is also the QObject parent, so it deletes the delegate and grid_ stays valid for the
// delegate's use.
PropertyGridDelegate::PropertyGridDelegate(PropertyGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

// An index with nothing stored under ItemRole gives nullptr, so callers test the result before
// using it.
PropItem *PropertyGridDelegate::itemAt(const QModelIndex &index) {
  return static_cast<PropItem *>(index.data(ItemRole).value<void *>());
}

// The item's own rowHeight, or 20 without one, is a lower limit only. A stock height of 17 becomes
// 20 by default, but a rowHeight of 12 leaves it at 17.
QSize PropertyGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  const PropItem *item = itemAt(index);
  s.setHeight(std::max(s.height(), item && item->rowHeight > 0 ? item->rowHeight : 20));
  return s;
}

void PropertyGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
  PropItem *item = itemAt(index);
  // Captions and rows without an item keep the stock painting; a read-only item only has its text
  // colour swapped for the disabled one.
  if (!item || index.column() != 1) {
    QStyleOptionViewItem opt(option);
    if (item && item->readOnly)
      opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Disabled, QPalette::Text));
    QStyledItemDelegate::paint(painter, opt, index);
    return;
  }
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  // With the text removed the style draws just the cell's background and selection, and the value
  // is painted over it below. Left in, the text would show through underneath.
  opt.text.clear();
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  const QRect r = option.rect.adjusted(3, 2, -3, -2);
  // Paired with the restore at the end, so that pen changes do not carry over into cells painted
  // later.
  painter->save();
  const QColor textColour = item->readOnly ? option.palette.color(QPalette::Disabled, QPalette::Text)
                                           : option.palette.color(QPalette::Text);
  painter->setPen(textColour);
  if (item->isCheckItem()) {
    // The tick state is the iconIndex of the button with id 1: above 0 means ticked, while 0 or no
    // such button means empty.
    const PropButton *b = item->button(1);
    const QPixmap icon = grid_->icon(b && b->iconIndex > 0 ? 1 : 0);
    const QRect box(r.left(), r.center().y() - 7, 15, 15);
    if (!icon.isNull()) {
      painter->drawPixmap(QRect(box.topLeft(), icon.size().scaled(box.size(), Qt::KeepAspectRatio)), icon);
    } else {
      // Stands in when no icon is loaded. An outline drawn with a one-pixel pen reaches one pixel
      // past the rectangle's width and height, hence the -1.
      painter->drawRect(box.adjusted(0, 0, -1, -1));
      if (b && b->iconIndex > 0)
        painter->drawText(box, Qt::AlignCenter, QStringLiteral("√"));
    }
  } else if (item->kind == PropKind::Color) {
    // A null value gives an invalid colour, which shows as an empty frame without numbers.
    const QColor c = item->value.isNull() ? QColor() : fromWinColor(item->value.toLongLong());
    const QRect swatch(r.left(), r.top() + 1, 22, r.height() - 2);
    if (c.isValid())
      painter->fillRect(swatch, c);
    painter->setPen(Qt::black);
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->setPen(textColour);
    if (c.isValid())
      painter->drawText(r.adjusted(28, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        QStringLiteral("%1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue()));
  } else if (item->kind == PropKind::Picture) {
    if (!item->picture.isNull()) {
      // Scaled to fit inside the cell with its proportions kept, so a small picture is enlarged as
      // well.
      const QSize s = item->picture.size().scaled(r.size(), Qt::KeepAspectRatio);
      painter->drawImage(QRect(r.topLeft(), s), item->picture);
    }
  } else if (item->kind == PropKind::Font) {
    const QFont f = item->value.value<QFont>();
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                      QStringLiteral("%1, %2pt").arg(f.family()).arg(f.pointSizeF()));
  } else {
    QRect textRect = r;
    if (item->editStyle == PropEditStyle::DialogText) {
      // The "…" button that opens the item's dialog.
      const QRect button = dialogButtonRect(option.rect);
      QStyleOptionButton b;
      b.rect = button;
      b.text = QStringLiteral("…");
      b.state = QStyle::State_Enabled | QStyle::State_Raised;
      QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter, opt.widget);
      textRect.setRight(button.left() - 2);
    }
    QString text = item->displayText();
    // The row has room for one line, so only the text before the first line break is shown.
    if (item->kind == PropKind::MultiLine)
      text = text.section(QLatin1Char('\n'), 0, 0);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
  }
  painter->restore();
}

bool PropertyGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option, const QModelIndex &index) {
  PropItem *item = itemAt(index);
  // Acts on the release of the left button over the value column. Returning true marks the event
  // as handled, so the stock delegate does not process it too.
  if (item && index.column() == 1 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
      (item->isCheckItem() || item->kind == PropKind::Color || item->kind == PropKind::Font ||
       item->kind == PropKind::Picture)) {
    grid_->activateValue(item);
    return true;
  }
  // Lets the painted button work without opening the editor first; it sends id 0, just as the
  // button inside DialogTextEditor does.
  if (item && index.column() == 1 && item->editStyle == PropEditStyle::DialogText &&
      event->type() == QEvent::MouseButtonRelease &&
      dialogButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
    grid_->model().clickButton(item, 0);
    return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool PropertyGridDelegate::eventFilter(QObject *editor, QEvent *event) {
  auto *lines = qobject_cast<QPlainTextEdit *>(editor);
  if (lines && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers().testFlag(Qt::ControlModifier)) {
      // Commit must come before close, because the view may dispose of the editor once it is told
      // to close. Returning true keeps the key from also adding a line.
      emit commitData(lines);
      emit closeEditor(lines, QAbstractItemDelegate::NoHint);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(editor, event);
}

// Returning nullptr tells the view that the cell has no editor. The list test comes before the
// kind tests, so a Number item with a list style gets a combo box rather than a spin box.
QWidget *PropertyGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const {
  PropItem *item = itemAt(index);
  if (!item || index.column() != 1 || item->readOnly || item->isCheckItem() ||
      item->kind == PropKind::Color || item->kind == PropKind::Font || item->kind == PropKind::Picture)
    return nullptr;
  if (hasChoiceList(item)) {
    // Lists drawn from data (tables, their columns) are read as they open.
    grid_->model().openingList(item);
    // Filled only after openingList, which may change the choices. Rows keep the order of
    // item->choices, and setModelData relies on that when it uses a combo row as an index into
    // them.
    auto *combo = new QComboBox(parent);
    combo->setEditable(item->editStyle == PropEditStyle::EditableList);
    for (const PropChoice &c : item->choices)
      combo->addItem(c.text);
    return combo;
  }
  if (item->editStyle == PropEditStyle::DialogText)
    return new DialogTextEditor(parent, grid_->model(), item);
  if (item->kind == PropKind::MultiLine)
    return new QPlainTextEdit(parent);
  if (item->kind == PropKind::Number) {
    auto *spin = new WholeNumberSpin(parent);
    // The stock range of 0 to 99 would cut stored values, so the full int range applies and the
    // item then narrows only the sides it sets.
    spin->setRange(INT_MIN, INT_MAX);
    if (item->spin) {
      if (item->spin->lowest)
        spin->setMinimum(int(*item->spin->lowest));
      if (item->spin->highest)
        spin->setMaximum(int(*item->spin->highest));
    }
    return spin;
  }
  if (item->kind == PropKind::Double) {
    auto *spin = new DecimalSpin(parent);
    // Set before the range because QDoubleSpinBox rounds its bounds to the current number of
    // decimals.
    spin->setDecimals(2);
    spin->setRange(-1e9, 1e9);
    if (item->spin) {
      if (item->spin->lowest)
        spin->setMinimum(*item->spin->lowest);
      if (item->spin->highest)
        spin->setMaximum(*item->spin->highest);
    }
    return spin;
  }
  auto *edit = new QLineEdit(parent);
  edit->setFrame(false);
  return edit;
}

void PropertyGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  const PropItem *item = itemAt(index);
  if (!item)
    return;
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // A Choice item stores a value but shows the caption of the matching choice, so the list is
    // searched by caption.
    const QString shown = item->kind == PropKind::Choice ? item->displayText() : item->value.toString();
    // A text missing from the list can be shown only in an editable combo; a pick-only one keeps
    // the row it already has.
    const int at = combo->findText(shown);
    if (at >= 0)
      combo->setCurrentIndex(at);
    else if (combo->isEditable())
      combo->setEditText(shown);
  } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
    spin->setValue(item->value.toInt());
  } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
    dspin->setValue(item->value.toDouble());
  } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
    text->setPlainText(item->value.toString());
  } else if (auto *dialog = dynamic_cast<DialogTextEditor *>(editor)) {
    // DialogTextEditor is found by dynamic_cast because it has no Q_OBJECT macro, which
    // qobject_cast needs.
    dialog->edit->setText(item->value.toString());
  } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    line->setText(item->value.toString());
  }
}

void PropertyGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                        const QModelIndex &index) const {
  PropItem *item = itemAt(index);
  if (!item)
    return;
  QVariant value;
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // Looks up the row by its text, so typing a caption in full counts as picking it, and of two
    // equal captions the first wins. For a Choice item, a caption "Left" stored as 2 commits 2; a
    // choice without a stored value, or text outside the list, commits the text itself.
    const int at = combo->findText(combo->currentText());
    if (item->kind == PropKind::Choice && at >= 0 && item->choices[size_t(at)].value.isValid())
      value = item->choices[size_t(at)].value;
    else
      value = combo->currentText();
  } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
    // The text may still hold a number past a bound: take it to the bound.
    spin->interpretText();
    value = spin->value();
  } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
    // As with the whole-number box, pending text is read first so that value() reflects what was
    // typed.
    dspin->interpretText();
    value = dspin->value();
  } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
    value = text->toPlainText();
  } else if (auto *dialog = dynamic_cast<DialogTextEditor *>(editor)) {
    value = dialog->edit->text();
  } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    value = line->text();
  }
  // Leaving an editor unchanged is no edit ("1" stored, 1 from the spin box).
  if (value.toString() == item->value.toString() && value.isNull() == item->value.isNull())
    return;
  // The value goes to the PropertyGridModel, not to the Qt item model passed in. commitValue drops
  // it for a read-only item and otherwise tells the listeners.
  grid_->model().commitValue(item, value);
}

void PropertyGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const {
  QRect r = option.rect;
  // Four rows high, so a 20-pixel row gets an 80-pixel editor that lies over the rows below.
  if (qobject_cast<QPlainTextEdit *>(editor))
    r.setHeight(r.height() * 4);
  editor->setGeometry(r);
}

} // namespace tq

/*
 * Draws and edits sheet cells by column: a styled column shows text, a number, a date, a tick box,
 * a button, a picture or a combo box, and an unstyled one mostly keeps Qt's behaviour. Painting
 * turns the edit-role value into text with sheetCellText and hands plain text to drawSheetItem,
 * which shapes it once. Typed kinds are edited through createEditor, setEditorData and
 * setModelData, while tick boxes and buttons react in editorEvent. The styles sit in one table per
 * delegate, which paint, createEditor and editorEvent look up afresh on each call.
 */
#include "platform/controls/sheet_cell_delegate.h"

#include "platform/ui/graphemes.h"
#include "platform/ui/guarded_paste.h"
#include "platform/ui/number_format.h"
#include "platform/ui/numeric_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextLayout>
#include <QTime>

#include <cmath>
#include <optional>
#include <utility>

namespace tq {

namespace {

// Pixels kept free at the right edge of a combo cell for its arrow button. The button is only
// painted; editorEvent has no branch for it.
constexpr int kDropButtonWidth = 15;

// Falls back to the application's style when the option names no widget, so a cell can also be
// drawn outside a view.
QStyle *styleOf(const QStyleOptionViewItem &option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

// Gives the day of a date, a date with time or an ISO-like text, and an invalid date for anything
// else. "2024-05-17 08:30" gives 17 May 2024; "2024-05-17x08:30" gives none.
QDate dateOf(const QVariant &v) {
  if (v.typeId() == QMetaType::QDate)
    return v.toDate();
  if (v.typeId() == QMetaType::QDateTime)
    return v.toDateTime().date();
  // A date with a time of day after it; a text that reads as no date and
  // time as a whole ("2024/05/17 25:00") is none, and shows as it stands.
  const QString t = v.toString().trimmed();
  const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
  // A valid date has used ten characters, so once this test is passed the text has at least eleven
  // and position 10 below exists.
  if (!d.isValid() || t.size() == 10)
    return d;
  // Skips the separator at position 10. For "2024-05-17T" the rest is empty, which is no valid
  // time, so the whole text counts as no date.
  const QString rest = t.mid(11);
  if ((t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T')) ||
      !(QTime::fromString(rest, Qt::ISODate).isValid() ||
        QTime::fromString(rest, Qt::ISODateWithMs).isValid()))
    return QDate();
  return d;
}

// Lays a plain cell's text out in one line as the style lays it out, and
// gives where the style draws it; nullopt where the style would elide,
// wrap or draw the cell otherwise.
std::optional<QPointF> layOutPlainLine(QStyle *style, const QStyleOptionViewItem &option,
                                       QTextLayout &layout) {
  constexpr auto kOther = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
  // Focus frames, open editors, tick boxes and decorations change what the style draws or where
  // the text goes, so these cells are left to the style, as are cells with no text.
  if (option.text.isEmpty() || (option.features & kOther) || !option.showDecorationSelected ||
      (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
      (option.decorationPosition != QStyleOptionViewItem::Left &&
       option.decorationPosition != QStyleOptionViewItem::Right))
    return std::nullopt;
  // With no check and no decoration the text takes the whole cell, less
  // the style's margin on either side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
  const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
  if (textRect.width() <= 0 || textRect.height() <= 0)
    return std::nullopt;
  QTextOption textOption;
  // Wrapping has to be switched on here too: a text that would wrap then yields a second line and
  // is refused below, instead of being taken for a long single line.
  textOption.setWrapMode(option.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                          : QTextOption::ManualWrap);
  textOption.setTextDirection(option.direction);
  textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
  layout.setTextOption(textOption);
  // Kept from the layout to the drawing, which would shape the text again.
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
  }
  // Asking for a second line is the test for left-over text. It has to come before endLayout,
  // while lines can still be created.
  const bool one = line.isValid() && !layout.createLine().isValid();
  layout.endLayout();
  // A line that cannot break may be wider than the cell; the style would shorten it with an
  // ellipsis, so it is not drawn from this layout.
  if (!one || line.naturalTextWidth() > textRect.width())
    return std::nullopt;
  // Placed as the style places it: across by the line's own alignment,
  // down by the cell's.
  const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                           layout.boundingRect().size().toSize(), textRect);
  // The line is as wide as the text area and already holds its own sideways alignment, so x is the
  // area's left edge. Taking x from the aligned rectangle as well would shift centred or
  // right-aligned text twice.
  return QPointF(textRect.x(), placed.top());
}

// The editor of a cell that holds several lines: Enter ends the edit as in
// a one-line cell, Alt+Enter or Ctrl+Enter starts a new line, and a paste
// goes in whole with its line breaks and tabs.
class MultiLineCellEditor : public QPlainTextEdit {
public:
  // The delegate is kept so that close can emit its commitData and closeEditor signals, the ones a
  // view listens to.
  MultiLineCellEditor(QWidget *parent, const SheetCellDelegate *cells)
      : QPlainTextEdit(parent), cells_(cells) {
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    // Every paste goes through pastedText below: Qt's own menu and middle
    // button paste are not offered.
    setContextMenuPolicy(Qt::NoContextMenu);
    setProperty(kOwnPasteProperty, true);
  }

protected:
  void mousePressEvent(QMouseEvent *event) override {
    // Middle presses and releases are kept from the base class, which would paste the selection
    // itself; the release handler does it through pastedText instead.
    if (event->button() != Qt::MiddleButton)
      QPlainTextEdit::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() != Qt::MiddleButton) {
      QPlainTextEdit::mouseReleaseEvent(event);
      return;
    }
    // Only platforms with a mouse selection, such as X11, paste here. The text goes in at the text
    // cursor, not at the point clicked.
    if (QGuiApplication::clipboard()->supportsSelection())
      if (const std::optional<QString> text = pastedText(this, QClipboard::Selection))
        insertPlainText(*text);
  }
  bool event(QEvent *event) override {
    // Tab ends the edit and goes on to the next cell, as in a one-line cell.
    if (event->type() == QEvent::KeyPress) {
      // Caught in event() because QWidget may use Tab to move the focus before keyPressEvent sees
      // it. Shift+Tab arrives as Backtab.
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        close(key == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                 : QAbstractItemDelegate::EditPreviousItem);
        return true;
      }
    }
    return QPlainTextEdit::event(event);
  }
  void keyPressEvent(QKeyEvent *event) override {
    // When pastedText gives nothing, nothing is inserted, and the key is still used up so that the
    // base class cannot paste by itself.
    if (event->matches(QKeySequence::Paste)) {
      if (const std::optional<QString> text = pastedText(this))
        insertPlainText(*text);
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // Only Alt and Ctrl are tested, so Shift+Enter ends the edit like plain Enter, and so does
      // Enter on the keypad, which carries a modifier of its own.
      if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        insertPlainText(QStringLiteral("\n"));
        return;
      }
      close(QAbstractItemDelegate::NoHint);
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

private:
  // Commits first and closes second: the view reads the text from this editor on commitData and
  // may dispose of the editor on closeEditor. The const_cast is needed because createEditor is
  // const and passes a const delegate, while the signals are not const.
  void close(QAbstractItemDelegate::EndEditHint hint) {
    if (auto *cells = const_cast<SheetCellDelegate *>(cells_.data())) {
      emit cells->commitData(this);
      emit cells->closeEditor(this, hint);
    }
  }

  // Becomes null if the delegate is destroyed while the editor is open; close then does nothing.
  QPointer<const SheetCellDelegate> cells_;
};

} // namespace

// Draws one cell from a filled option. A plain single line is shaped once, in layOutPlainLine, and
// drawn from that same layout; any other cell goes whole to the style. Both ways should look
// alike, so the rules for margin, alignment and colour here follow the style's.
void drawSheetItem(QStyle *style, QPainter *painter, QStyleOptionViewItem &option) {
  QTextLayout layout(option.text, option.font);
  const std::optional<QPointF> position = layOutPlainLine(style, option, layout);
  if (!position) {
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
    return;
  }
  // The style draws all but the text: background, selection. A cell with
  // no tick box, picture or focus frame is only its background, drawn as the
  // item's drawing draws it (clipped to the cell) without laying out the
  // parts it does not have.
  constexpr auto kParts = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
  if (!(option.state & QStyle::State_HasFocus) && !(option.features & kParts)) {
    painter->save();
    // setClipRegion replaces the clip, so an existing one is intersected with the cell first;
    // otherwise the background could spill over an area the caller had excluded.
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & option.rect
                                                  : QRegion(option.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
    painter->restore();
  } else {
    const QString text = std::exchange(option.text, QString());
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
    option.text = text;
  }
  // Picks the palette group for the pen: disabled first, then inactive when the window is not
  // active. A selected cell in a background window thus gets the inactive highlighted-text colour.
  QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
    group = QPalette::Inactive;
  painter->save();
  painter->setClipRect(option.rect);
  painter->setPen(option.palette.color(
      group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  layout.draw(painter, *position);
  painter->restore();
}

// Reduces a stored value to a tick state from 0 to 2, which paintCheck uses as a glyph index. True
// and -1 give 1, the text " 2 " gives 2, and null, 5 or "abc" give 0.
int sheetCheckState(const QVariant &value) {
  if (!value.isValid() || value.isNull())
    return 0;
  if (value.typeId() == QMetaType::Bool)
    return value.toBool() ? 1 : 0;
  bool ok = false;
  // Going through text lets integers, numeric texts and whole doubles share one path; 1.5 does not
  // parse as an integer and counts as 0.
  const int n = value.toString().trimmed().toInt(&ok);
  if (!ok)
    return 0;
  if (n == -1) // a Yes field
    return 1;
  return n >= 0 && n <= 2 ? n : 0;
}

// The state that follows a click. Two glyphs alternate 0, 1, 0; three or more run 0, 1, 2, 0, so a
// fourth glyph is never reached.
int nextSheetCheckState(int state, const QString &glyphs) {
  if (state <= 0)
    return 1;
  // Counted in graphemes, not QChars, so a glyph made of several code units still counts as one
  // state.
  if (state == 1)
    return graphemesOf(glyphs).size() >= 3 ? 2 : 0;
  return 0;
}

// The text a styled cell shows. Null is handled first and gives an empty text, except for a
// button, which falls back to the column's caption. Tick boxes and pictures have no text, as paint
// draws them from the value.
QString sheetCellText(const SheetColumnStyle &style, const QVariant &value) {
  if (!value.isValid() || value.isNull())
    return style.kind == SheetCellKind::Button ? style.caption : QString();
  switch (style.kind) {
  case SheetCellKind::Number: {
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
      if (!std::isfinite(value.toDouble()))
        return value.toString(); // no number to format: the value as it is kept
      return formatNumber(value.toDouble(), style.numberFormat);
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
      return QString();
    // Integers and numeric texts are formatted from their text and do not pass through a double
    // here. A text the formatter does not accept is shown trimmed but otherwise unchanged.
    return formatNumberText(text, style.numberFormat).value_or(text);
  }
  case SheetCellKind::Date: {
    const QDate d = dateOf(value);
    return d.isValid() ? d.toString(style.dateFormat) : value.toString();
  }
  case SheetCellKind::Check:
  case SheetCellKind::Picture:
    return QString();
  case SheetCellKind::Button: {
    const QString text = sheetPlainText(value);
    return text.isEmpty() ? style.caption : text;
  }
  case SheetCellKind::Text:
  case SheetCellKind::ComboBox:
    break;
  }
  // Raw bytes are not meant as text, so a text or combo column shows an empty cell for them.
  if (value.typeId() == QMetaType::QByteArray)
    return QString();
  return sheetPlainText(value);
}

// Doubles skip QVariant's own conversion. Both sheetCellText and displayText come here, so a
// double in a text column reads the same with or without a column style.
QString sheetPlainText(const QVariant &value) {
  if (value.typeId() == QMetaType::Double)
    return decimalTextOf(value.toDouble());
  return value.toString();
}

SheetCellDelegate::SheetCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Replaces any earlier style of the column. No repaint is requested here, so the caller has to see
// to that.
void SheetCellDelegate::setColumnStyle(int column, const SheetColumnStyle &style) {
  styles_.insert(column, style);
}

// Returns nullptr for a column without a style, which the callers take as the sign to use Qt's
// behaviour. The pointer leads into the table, so do not keep it across setColumnStyle or
// clearColumnStyles.
const SheetColumnStyle *SheetCellDelegate::columnStyle(int column) const {
  const auto it = styles_.constFind(column);
  return it == styles_.constEnd() ? nullptr : &*it;
}

void SheetCellDelegate::clearColumnStyles() {
  styles_.clear();
}

// Qt calls this while filling the option of a cell. The base class would write a double by the
// locale's rules, so doubles are taken out first.
QString SheetCellDelegate::displayText(const QVariant &value, const QLocale &locale) const {
  if (value.typeId() == QMetaType::Double)
    return sheetPlainText(value);
  return QStyledItemDelegate::displayText(value, locale);
}

QString SheetCellDelegate::shownText(const QModelIndex &index) const {
  // As paint draws it: a styled cell from its value, any other as Qt's
  // item view asks displayText.
  if (const SheetColumnStyle *style = columnStyle(index.column()))
    return sheetCellText(*style, index.data(Qt::EditRole));
  return displayText(index.data(Qt::DisplayRole), QLocale());
}

// Draws a cell in two steps: the style fills in the option from the model, then a styled column
// overrides the text, alignment and features before drawing. The original option keeps the full
// cell rectangle, which the combo button, tick box, picture and push button are placed by.
void SheetCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
  const SheetColumnStyle *style = columnStyle(index.column());
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (!style) {
    drawSheetItem(styleOf(option), painter, opt);
    return;
  }
  // The style draws the cell; the model's own tick box gives way to the glyphs.
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  opt.features &= ~QStyleOptionViewItem::HasDecoration;
  const QVariant value = index.data(Qt::EditRole);
  // Replaces the display-role text that initStyleOption put in, so the column's format works on
  // the stored value and not on a text made for show.
  opt.text = sheetCellText(*style, value);
  QStyle *qstyle = styleOf(option);
  switch (style->kind) {
  case SheetCellKind::Text:
  case SheetCellKind::Number:
  case SheetCellKind::Date:
  case SheetCellKind::ComboBox: {
    // An alignment of 0 means none was set: numbers then go right and the other kinds left,
    // centred vertically.
    if (style->alignment)
      opt.displayAlignment = Qt::Alignment(style->alignment);
    else if (style->kind == SheetCellKind::Number)
      opt.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    else
      opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (style->multiLine)
      opt.features |= QStyleOptionViewItem::WrapText;
    // Shortens only the copy, so that long text ends before the button. In a cell from x 0 to 99
    // the text part ends at 84 and the button covers 85 to 98.
    if (style->kind == SheetCellKind::ComboBox)
      opt.rect.setRight(opt.rect.right() - kDropButtonWidth);
    drawSheetItem(qstyle, painter, opt);
    if (style->kind == SheetCellKind::ComboBox) {
      QStyleOptionButton button;
      button.rect = QRect(option.rect.right() - kDropButtonWidth + 1, option.rect.top() + 1,
                          kDropButtonWidth - 1, option.rect.height() - 2);
      button.state = QStyle::State_Enabled | QStyle::State_Raised;
      button.palette = option.palette;
      qstyle->drawControl(QStyle::CE_PushButtonBevel, &button, painter, opt.widget);
      QStyleOption arrow;
      arrow.rect = button.rect.adjusted(3, 3, -3, -3);
      arrow.state = QStyle::State_Enabled;
      arrow.palette = option.palette;
      qstyle->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, opt.widget);
    }
    return;
  }
  case SheetCellKind::Check:
  case SheetCellKind::Picture:
  case SheetCellKind::Button: {
    const QString text = opt.text;
    // With the text gone the style draws just the background, selection and focus frame. The saved
    // copy becomes the push button's label below.
    opt.text.clear();
    qstyle->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (style->kind == SheetCellKind::Check) {
      paintCheck(painter, option.rect, *style, sheetCheckState(value));
    } else if (style->kind == SheetCellKind::Picture) {
      paintPicture(painter, option.rect, *style, value);
    } else {
      QStyleOptionButton button;
      button.rect = option.rect.adjusted(1, 1, -1, -1);
      button.text = text;
      button.state = QStyle::State_Enabled | QStyle::State_Raised;
      button.palette = option.palette;
      button.fontMetrics = option.fontMetrics;
      qstyle->drawControl(QStyle::CE_PushButton, &button, painter, opt.widget);
    }
    return;
  }
  }
}

// Draws an empty white box in the middle of the cell, then the glyph for the state if there is
// one. The glyph is scaled to the box by its pixel size.
void SheetCellDelegate::paintCheck(QPainter *painter, const QRect &rect, const SheetColumnStyle &style,
                                   int state) const {
  // The side follows the smaller cell dimension less 4, held between 9 and 13: a cell 80x20 gives
  // 13, 80x15 gives 11, and 80x10 gives 9.
  const int side = std::max(9, std::min(13, std::min(rect.width(), rect.height()) - 4));
  const QRect box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QColor(0x1C, 0x51, 0x80));
  painter->setBrush(Qt::white);
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's size each way, so one
  // is taken off to keep the border within the box.
  painter->drawRect(box.adjusted(0, 0, -1, -1));
  const QStringList glyphs = graphemesOf(style.glyphs);
  // A state beyond the glyph list leaves the box empty. With the glyphs "空√", state 0 is an empty
  // box and state 1 shows √.
  const QString glyph = state < glyphs.size() ? glyphs.at(state) : QString();
  if (!glyph.isEmpty() && glyph != QStringLiteral("空")) {
    QFont f = painter->font();
    f.setPixelSize(side);
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter, glyph);
  }
  painter->restore();
}

// Shows the cell's own picture, given as encoded bytes or as a pixmap. If there is none, or the
// bytes do not decode, the column's picture is used, and failing that nothing is drawn.
void SheetCellDelegate::paintPicture(QPainter *painter, const QRect &rect, const SheetColumnStyle &style,
                                     const QVariant &value) const {
  QPixmap pixmap;
  if (value.typeId() == QMetaType::QByteArray) {
    // Decoded once per picture, not on every repaint of its cell.
    const QByteArray bytes = value.toByteArray();
    // The key comes from the content and its length, not from the cell, so equal pictures in
    // several rows share one decoded pixmap.
    const QString key = QStringLiteral("tq-sheet-picture-%1-%2").arg(qHash(bytes)).arg(bytes.size());
    if (!QPixmapCache::find(key, &pixmap) && pixmap.loadFromData(bytes))
      QPixmapCache::insert(key, pixmap);
  } else if (value.typeId() == QMetaType::QPixmap)
    pixmap = value.value<QPixmap>();
  if (pixmap.isNull())
    pixmap = style.picture;
  if (pixmap.isNull())
    return;
  const QRect area = rect.adjusted(1, 1, -1, -1);
  // Fits the picture into the cell without distorting or enlarging it. For an area of 50x40, a
  // 200x100 picture becomes 50x25, while a 10x10 one would scale to 40x40 and is held at 10x10.
  const QSize size = pixmap.size().scaled(area.size(), Qt::KeepAspectRatio).boundedTo(pixmap.size());
  const QRect target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                     size.width(), size.height());
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawPixmap(target, pixmap);
  painter->restore();
}

// Chooses the editor by the column's kind; returning nullptr means that the cell opens none. The
// caller owns what is returned, with parent as its widget parent.
QWidget *SheetCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
  const SheetColumnStyle *style = columnStyle(index.column());
  if (!style)
    return QStyledItemDelegate::createEditor(parent, option, index);
  switch (style->kind) {
  case SheetCellKind::Check:
  case SheetCellKind::Button:
  case SheetCellKind::Picture:
    return nullptr; // changed by a click, not typed
  case SheetCellKind::ComboBox: {
    auto *combo = new QComboBox(parent);
    // The combo box is not editable, so only the column's listed items can be chosen.
    combo->addItems(style->items);
    return combo;
  }
  case SheetCellKind::Text:
    // Bytes are kept out of the multi-line editor even in a column that edits lines, since turning
    // them into text and back could change them.
    if (style->editsLines && index.data(Qt::EditRole).typeId() != QMetaType::QByteArray)
      return new MultiLineCellEditor(parent, this);
    return QStyledItemDelegate::createEditor(parent, option, index);
  default:
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
}

void SheetCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // The match is exact and case-sensitive. A value missing from the list gives -1, which leaves
    // the combo box with no current item.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    return;
  }
  // The base class fills the editor's user property, which for a QPlainTextEdit is its plain text,
  // so the multi-line editor needs no code of its own to load. The cast below is dynamic_cast
  // because that class has no Q_OBJECT for qobject_cast.
  QStyledItemDelegate::setEditorData(editor, index);
  // As a one-line cell editor starts: the text selected, typing replaces it.
  if (auto *lines = dynamic_cast<MultiLineCellEditor *>(editor))
    lines->selectAll();
}

void SheetCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const {
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // Stores the chosen text itself, not its position, so the list can be reordered without
    // changing stored values.
    model->setData(index, combo->currentText(), Qt::EditRole);
    return;
  }
  // Reads the same user property back, which serves the one-line and multi-line editors alike.
  QStyledItemDelegate::setModelData(editor, model, index);
}

// Handles clicks and keys on tick boxes and buttons, which have no editor. Returning true tells
// the view that the event was used; for a tick box the result is whatever the model's setData
// returns, so a refused change counts as not handled.
bool SheetCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
  const SheetColumnStyle *style = columnStyle(index.column());
  if (!style || (style->kind != SheetCellKind::Check && style->kind != SheetCellKind::Button))
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  bool activated = false;
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The release must still lie within the cell, so dragging off it before letting go cancels the
    // click.
    activated = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    activated = key == Qt::Key_Space || key == Qt::Key_Select;
  } else if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) {
    // Presses and double clicks are left to the view; acting on them as well as on the release
    // would count one click twice.
    return false;
  }
  if (!activated)
    return false;
  if (style->kind == SheetCellKind::Button) {
    emit buttonClicked(index);
    return true;
  }
  // Ticking writes to the model and so needs an editable cell. A button only emits its signal and
  // works in a read-only cell too, which is why it is handled before this test.
  if (!(model->flags(index) & Qt::ItemIsEditable))
    return false;
  const QVariant current = index.data(Qt::EditRole);
  // Unreadable or missing values count as unticked, so the first click gives 1. From 1 the next
  // click gives 0 with two glyphs and 2 with three; the check-state path below is therefore
  // limited to fewer than three glyphs, as it writes only checked or unchecked.
  const int next = nextSheetCheckState(sheetCheckState(current), style->glyphs);
  // Keep the kind of value the model holds: a Yes field ticks through its
  // check state, numbers stay numbers, texts stay texts.
  if (index.data(Qt::CheckStateRole).isValid() && graphemesOf(style->glyphs).size() < 3)
    return model->setData(index, next ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  if (current.typeId() == QMetaType::Bool)
    return model->setData(index, next != 0, Qt::EditRole);
  if (isNumberType(current))
    return model->setData(index, next, Qt::EditRole);
  // What is left is stored as text: "1" becomes "0" or "2", and a text such as "abc" becomes "1".
  return model->setData(index, QString::number(next), Qt::EditRole);
}

} // namespace tq

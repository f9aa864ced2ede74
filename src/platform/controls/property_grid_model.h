#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace tq {

// Kinds of property items, numbered as the designer's code numbers them.
enum class PropKind : int {
  Text = 0,
  Number = 1,
  Color = 3,
  Font = 4,
  Double = 5,
  Picture = 7,
  Choice = 8,
  MultiLine = 11,
};

// Edit styles set on an item after it is added; Default keeps what the kind gives.
enum class PropEditStyle : int {
  Default = -1,
  NoEdit = 0,       // a check item: the value shows as a tick button
  DialogText = 3,   // typing plus a "…" button that the owner serves
  PickList = 4,     // pick one of the choices, no typing
  EditableList = 5, // type, or pick one of the choices
};

struct PropChoice {
  QString text;
  QVariant value; // invalid when the choice was added by its text alone
};

struct PropSpin {
  std::optional<double> lowest;
  std::optional<double> highest;
};

// An in-place button of an item (the tick button of a check item is button 1).
struct PropButton {
  int id = 0;
  bool hyperlink = false;
  bool showAlways = false;
  int alignment = 0;
  double width = 0;
  int iconIndex = -1;
};

class PropCategory;

// One row of the grid. Captions are stored as shown, with the two leading
// blanks the designer puts before them; find them either way.
class PropItem {
public:
  PropItem(PropKind kind, const QString &caption, const QVariant &value, PropCategory *category,
           PropItem *parent)
      : kind(kind), caption(caption), value(value), category_(category), parent_(parent) {}

  PropKind kind;
  QString caption;
  QVariant value; // a colour item holds the stored Windows colour value
  QImage picture; // a picture item's picture (value stays as set)
  QString description;
  bool readOnly = false;
  bool hidden = false;
  int rowHeight = 0;
  int textFormat = 0;
  int editorStyle = -1;
  PropEditStyle editStyle = PropEditStyle::Default;
  std::vector<PropChoice> choices;
  std::optional<PropSpin> spin;
  std::vector<PropButton> buttons;
  // The owner fills the choices as the list opens (listOpening), from data
  // that may have changed since the grid was built.
  bool fillsListOnOpen = false;

  // The caption without the two leading blanks.
  QString name() const;
  bool isCheckItem() const { return editStyle == PropEditStyle::NoEdit; }
  PropButton *button(int id);
  const PropButton *button(int id) const;
  // The text the grid shows: a choice item shows its choice's text, a
  // check item nothing.
  QString displayText() const;

  void addChoice(const QString &text, const QVariant &stored = QVariant());
  // Removes the n-th choice (1-based); out of range does nothing.
  void removeChoice(int n);
  void setSpin(std::optional<double> lowest, std::optional<double> highest) {
    spin = PropSpin{lowest, highest};
  }

  // Sub-items, 1-based.
  PropItem *addChild(PropKind kind, const QString &caption, const QVariant &value);
  // Drops the sub-items; the model's view lets go of their rows first.
  void clearChildren();
  int childCount() const { return int(children_.size()); }
  PropItem *child(int n) const;
  PropItem *findChild(const QString &caption) const;

  PropCategory *category() const { return category_; }
  PropItem *parent() const { return parent_; }

private:
  PropCategory *category_;
  PropItem *parent_;
  std::vector<std::unique_ptr<PropItem>> children_;
};

class PropertyGridModel;

class PropCategory {
public:
  explicit PropCategory(const QString &caption, PropertyGridModel *model = nullptr)
      : caption(caption), model_(model) {}

  QString caption;
  bool expanded = false;
  bool hidden = false; // the whole category, its heading too

  PropItem *addItem(PropKind kind, const QString &caption, const QVariant &value);
  // Inserts so that the item follows the category's first `position` items.
  PropItem *insertItem(int position, PropKind kind, const QString &caption, const QVariant &value);
  // Removes the n-th item (1-based) with its sub-items; out of range does nothing.
  void removeItem(int n);
  int itemCount() const { return int(items_.size()); }
  PropItem *item(int n) const;
  PropItem *findItem(const QString &caption) const;
  int indexOf(const PropItem *item) const; // 1-based, 0 when absent

  PropertyGridModel *model() const { return model_; }

private:
  PropertyGridModel *model_;
  std::vector<std::unique_ptr<PropItem>> items_;
};

// The headless property grid: ordered categories of items with sub-items.
// Positions are 1-based as the editing code addresses them. Hidden items
// keep their position. The view (PropertyGrid) shows it and reports edits
// through the signals; the model itself never writes anywhere else.
class PropertyGridModel : public QObject {
  Q_OBJECT

public:
  explicit PropertyGridModel(QObject *parent = nullptr);
  ~PropertyGridModel() override;

  void clear();
  PropCategory *addCategory(const QString &caption);
  int categoryCount() const { return int(categories_.size()); }
  PropCategory *category(int n) const;
  PropCategory *findCategory(const QString &caption) const;
  int indexOf(const PropCategory *category) const;
  // The item at a 1-based position of a 1-based category, nullptr when absent.
  PropItem *item(int category, int position) const;
  // The first item, searched through every category and their sub-items, whose
  // caption equals the text with or without the two leading blanks.
  PropItem *findItem(const QString &caption) const;

  PropItem *selectedItem() const { return selected_; }
  void setSelectedItem(PropItem *item) { selected_ = item; }

  // Rows shown at the top level: each category plus its direct items.
  int rowCount() const;

  // A plain text picture of the grid for tests: one line per category and
  // per item, indented by depth.
  QString dump() const;

  // Tells the view that categories or items changed (after a build or an
  // in-place change by the owner).
  void notifyChanged() { emit changed(); }
  // Tells the view that values, read-only or hidden states of existing items
  // changed, without rebuilding its rows (safe while an edit is committed).
  void notifyItemsChanged() { emit itemsChanged(); }
  // Makes an item the view's current row again (after a refused edit); the
  // view follows once the edit in progress has closed.
  void requestSelect(PropItem *item) {
    selected_ = item;
    emit selectRequested(item);
  }
  // The view reports an edit of an item's value and a click on an in-place
  // button (a check item's tick button is button 1).
  void commitValue(PropItem *item, const QVariant &value);
  void clickButton(PropItem *item, int buttonId);
  // The list of a choice item is about to open: its owner may fill it now.
  void openingList(PropItem *item) {
    if (item && item->fillsListOnOpen)
      emit listOpening(item);
  }

  // Called by categories and items just before an item leaves with its
  // sub-items: the view drops its rows and the selection lets go of it, so
  // nothing keeps a pointer to it.
  void aboutToRemove(PropItem *item);

signals:
  void changed();
  // The whole model empties / an item with its sub-items is about to go.
  void aboutToClear();
  void itemAboutToBeRemoved(tq::PropItem *item);
  void itemsChanged();
  void selectRequested(tq::PropItem *item);
  void valueChanged(tq::PropItem *item);
  void buttonClicked(tq::PropItem *item, int buttonId);
  void listOpening(tq::PropItem *item);

private:
  std::vector<std::unique_ptr<PropCategory>> categories_;
  PropItem *selected_ = nullptr;
};

} // namespace tq

Q_DECLARE_METATYPE(tq::PropItem *)

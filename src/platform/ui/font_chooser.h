#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tq {

// The font dialog: the names templates use (宋体, 黑体, 楷体, Arial …) first,
// then the other installed families, with the styles and sizes in the
// program's language. A template's font comes back under its own name; the
// face that stands in for it only draws the sample.
class FontChooser : public QDialog {
  Q_OBJECT

public:
  explicit FontChooser(const QFont &initial, QWidget *parent = nullptr);

  // The names templates use, in the order the list shows them.
  static const QStringList &templateFamilies();

  QFont chosenFont() const;

  // The parts, for tests.
  QListWidget *familyList() const { return families_; }
  QListWidget *styleList() const { return styles_; }
  QLineEdit *sizeBox() const { return size_; }

private:
  void updateSample();

  QListWidget *families_;
  QListWidget *styles_;
  QListWidget *sizes_;
  QLineEdit *family_;
  QLineEdit *style_;
  QLineEdit *size_;
  QCheckBox *strikeOut_;
  QCheckBox *underline_;
  QLabel *sample_;
};

} // namespace tq

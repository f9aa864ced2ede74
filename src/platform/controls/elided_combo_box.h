#pragma once

#include <QComboBox>

namespace tq {

// A pick-only list whose long items do not widen the window that holds it:
// the closed box shows the chosen text shortened with "…" where it does not
// fit, and every item, the chosen one included, carries its whole text as
// its tip.
class ElidedComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit ElidedComboBox(QWidget *parent = nullptr);

  // The text the closed box shows: the chosen text, shortened to its field.
  QString shownText() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QRect textField() const;
};

} // namespace tq

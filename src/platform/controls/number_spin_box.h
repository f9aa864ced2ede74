#pragma once

#include <QSpinBox>

namespace tq {

// A whole-number box with up and down arrows whose typed number stays as
// typed: Qt's spin box drops a key that would leave its range ("-3" becomes
// 3, "400" 40 in a box of 1 to 365) and so hands on another number without
// a word. Here the owner reads the typed number (text()) and refuses it with
// its own message; only the arrows keep to the range. Full-width digits
// typed by an input method read as the ASCII ones.
class NumberSpinBox : public QSpinBox {
public:
  NumberSpinBox(int minimum, int maximum, QWidget *parent = nullptr);

  void stepBy(int steps) override;

protected:
  QValidator::State validate(QString &input, int &pos) const override;
  int valueFromText(const QString &text) const override;
  StepEnabled stepEnabled() const override;

private:
  int low_, high_;
};

} // namespace tq

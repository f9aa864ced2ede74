#pragma once

#include "elements/amount_date/cell_element.h"

#include <QTimer>

class QMenu;
class QPushButton;

namespace tq {

// The amount element (kind "金额明细"): an amount shown one character per
// cell under a row of Chinese money units, as on the amount grid of a cheque.
// In fill-in mode it is typed into like a calculator keypad: the focus puts
// the caret under 元, digits push in from the right, "." jumps to 角.
class SMoney : public CellElement {
  Q_OBJECT
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(int FixHeight READ FixHeight WRITE setFixHeight)
  Q_PROPERTY(int max READ maxUnit WRITE setMaxUnit)
  Q_PROPERTY(int min READ minUnit WRITE setMinUnit)
  Q_PROPERTY(bool Negative READ Negative WRITE setNegative)
  Q_PROPERTY(QString MoneySign READ MoneySign WRITE setMoneySign)
  Q_PROPERTY(int Quota READ Quota WRITE setQuota)
  Q_PROPERTY(bool FixRow READ FixRow WRITE setFixRow)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  Q_PROPERTY(bool ZeroStyle READ ZeroStyle WRITE setZeroStyle)
  Q_PROPERTY(bool QuotaButton READ QuotaButton WRITE setQuotaButton)
  Q_PROPERTY(bool TwoLine READ TwoLine WRITE setTwoLine)
  // The stored keys of max and min.
  Q_PROPERTY(int Max READ maxUnit WRITE setMaxUnit STORED false)
  Q_PROPERTY(int Min READ minUnit WRITE setMinUnit STORED false)

public:
  static constexpr int kInitBackColor = 16777214;

  explicit SMoney(QWidget *parent = nullptr);

  void setValue(const QString &v) override;
  int FixHeight() const { return fixHeight_; }
  void setFixHeight(int v);
  int maxUnit() const { return max_; }
  void setMaxUnit(int v);
  int minUnit() const { return min_; }
  void setMinUnit(int v);
  bool Negative() const { return negative_; }
  void setNegative(bool v);
  QString MoneySign() const { return moneySign_; }
  void setMoneySign(const QString &v);
  int Quota() const { return quota_; }
  void setQuota(int v);
  bool FixRow() const { return fixRow_; }
  void setFixRow(bool v);
  bool ZeroStyle() const { return zeroStyle_; }
  void setZeroStyle(bool v);
  bool QuotaButton() const { return quotaButton_; }
  void setQuotaButton(bool v);
  bool TwoLine() const { return twoLine_; }
  void setTwoLine(bool v);

  // True when a screen font named exactly "MingLiU" is installed.
  Q_INVOKABLE bool SysFont() const;

  QList<PersistedProperty> persistedProperties() const override;

  // Where things stand, for hosts and tests.
  int caretCell() const { return caret_; }
  bool caretBlinking() const { return cursorTimer_.isActive(); }
  int cellWidthTwips() const { return cellWidth_; }
  QMenu *limitList() const { return limitList_; }
  QPushButton *limitButton() const { return limitButton_; }

protected:
  void layOut() override;
  void paintSurface(QPainter &painter) override;
  void pointerPress(double xTwips) override;
  bool hoverHeld() const override { return cursorTimer_.isActive(); }
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  int cellCount() const;
  bool fillIn() const { return Status() == 1; }
  void redraw();
  void focusArrival();
  void focusLoss();
  void characterKey(QChar c);
  void navigationKey(int key);
  void placeCaret(int cell);
  void clearCaret();
  void showLimitList();
  void checkUnitOrder();

  QPushButton *limitButton_ = nullptr;
  QMenu *limitList_ = nullptr;
  QTimer cursorTimer_;
  bool caretShown_ = false;
  int caret_ = 0;
  int cellWidth_ = 0;
  bool orderWarningDue_ = false;
  // The cells and sign as editing began: leaving without a change keeps
  // the value whole, digits below the lowest cell included.
  bool editing_ = false;
  QString editStartText_;
  bool editStartNegative_ = false;

  int fixHeight_ = 15;
  int max_ = 1;
  int min_ = 11;
  bool negative_ = false;
  QString moneySign_ = QStringLiteral("￥");
  int quota_ = 0;
  bool fixRow_ = true;
  bool zeroStyle_ = false;
  bool quotaButton_ = false;
  bool twoLine_ = true;
};

} // namespace tq

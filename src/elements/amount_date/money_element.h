#pragma once

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/value_element.h"

#include <QGlyphRun>

class QMenu;
class QPushButton;

namespace tq {

// The amount element (kind "金额明细"): an amount shown one character per
// cell under a row of Chinese money units, as on the amount grid of a cheque.
// In fill-in mode it is typed into like a calculator keypad: the focus puts
// the caret under 元, digits push in from the right, "." jumps to 角.
class SMoney : public DigitCellElement {
  Q_OBJECT
  Q_PROPERTY(int FixHeight READ FixHeight WRITE setFixHeight)
  Q_PROPERTY(QString MoneySign READ MoneySign WRITE setMoneySign)
  Q_PROPERTY(int Quota READ Quota WRITE setQuota)
  Q_PROPERTY(bool FixRow READ FixRow WRITE setFixRow)
  Q_PROPERTY(bool ZeroStyle READ ZeroStyle WRITE setZeroStyle)
  Q_PROPERTY(bool QuotaButton READ QuotaButton WRITE setQuotaButton)
  Q_PROPERTY(bool TwoLine READ TwoLine WRITE setTwoLine)

public:
  static constexpr int kInitBackColor = 16777214;

  explicit SMoney(QWidget *parent = nullptr);

  void setValue(const QString &v) override;
  int FixHeight() const { return fixHeight_; }
  void setFixHeight(int v) { setMember(fixHeight_, v, "FixHeight"); }
  QString MoneySign() const { return moneySign_; }
  void setMoneySign(const QString &v) { setMember(moneySign_, v, "MoneySign"); }
  int Quota() const { return quota_; }
  void setQuota(int v);
  bool FixRow() const { return fixRow_; }
  void setFixRow(bool v) { setMember(fixRow_, v, "FixRow"); }
  bool ZeroStyle() const { return zeroStyle_; }
  void setZeroStyle(bool v) { setMember(zeroStyle_, v, "ZeroStyle"); }
  bool QuotaButton() const { return quotaButton_; }
  void setQuotaButton(bool v) { setMember(quotaButton_, v, "QuotaButton"); }
  bool TwoLine() const { return twoLine_; }
  void setTwoLine(bool v) { setMember(twoLine_, v, "TwoLine"); }

  // What the cells are built from (no caret being typed into).
  MoneyCellsInput cellsInput() const;

  // True when a screen font named exactly "MingLiU" is installed.
  Q_INVOKABLE bool SysFont() const;

  QList<PersistedProperty> persistedProperties() const override;

  // Where things stand, for hosts and tests.
  int caretCell() const { return caret_; }
  // The limit button and its list, built on first use.
  QMenu *limitList() const;
  QPushButton *limitButton() const;

protected:
  void layOut() override;
  void paintSurface(QPainter &painter) override;
  void pointerPress(double xTwips) override;
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  int cellCount() const;
  bool fillIn() const { return Status() == 1; }
  void keyDown(int key) override;
  void keyPress(QChar c) override;
  void focusIn() override;
  void focusOut() override;
  void placeCaret(int cell);
  void clearCaret();
  void showLimitList();

  // The unit captions over the cells as drawn in a font: measured once for
  // all the amounts of the same font, caption band and units.
  struct HeaderLook {
    QFont cellFont;
    int fixHeight = -1;
    int firstUnit = 0;
    int cells = -1;
    QFont font;
    int baseline = 0;
    QList<int> advances;
    // The captions shaped once in the font a painter draws them in: every
    // amount of a form draws the same captions, and shaping a character
    // costs many times drawing it.
    struct Shaped {
      QList<QGlyphRun> runs;
      qreal ascent = 0;
    };
    mutable QList<Shaped> shaped;
    mutable QFont shapedFont;
    mutable int shapedDpi = 0;
  };
  // Draws the caption of cell k (from 1) with its left end at x.
  static void drawCaption(QPainter &painter, const HeaderLook &header, int firstUnit, int k, int x);
  static const HeaderLook &headerLook(const QFont &cellFont, int fixHeight, int firstUnit, int cells);

  mutable QPushButton *limitButton_ = nullptr;
  mutable QMenu *limitList_ = nullptr;
  int caret_ = 0;
  // The cells and sign as editing began: leaving without a change keeps
  // the value whole, digits below the lowest cell included.
  bool editing_ = false;
  QString editStartText_;
  bool editStartNegative_ = false;

  int fixHeight_ = 15;
  QString moneySign_ = QStringLiteral("￥");
  int quota_ = 0;
  bool fixRow_ = true;
  bool zeroStyle_ = false;
  bool quotaButton_ = false;
  bool twoLine_ = true;
};

} // namespace tq

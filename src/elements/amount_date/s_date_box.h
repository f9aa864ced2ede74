#pragma once

#include "elements/amount_date/value_element.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace tq {

class DateCalendar;
class DateSpin;

// The date field element (template element kind "日期"): one date and time
// held as text in Value, shown split into parts (year, month, day and, in
// one style, hour, minute and second) each in a value cell followed by a
// caption cell, in Arabic digits or Chinese numerals; or, in the custom
// style 20, as one text laid out by FormatStr. In fill-in mode the arrow
// keys step the day, a spin steps the chosen part and a calendar pop-up
// picks a day.
class SDateBox : public ValueElement {
  Q_OBJECT
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(QString CtlSplit READ CtlSplit WRITE setCtlSplit)
  Q_PROPERTY(short LabelWidth READ LabelWidth WRITE setLabelWidth)
  Q_PROPERTY(QString DateType READ DateType WRITE setDateType)
  Q_PROPERTY(bool ShowLabel READ ShowLabel WRITE setShowLabel)
  Q_PROPERTY(int DateStyle READ DateStyle WRITE setDateStyle)
  Q_PROPERTY(QString FormatStr READ FormatStr WRITE setFormatStr)
  Q_PROPERTY(bool UpdateTime READ UpdateTime WRITE setUpdateTime)
  Q_PROPERTY(bool SystemTime READ SystemTime WRITE setSystemTime)
  Q_PROPERTY(QString PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  Q_PROPERTY(int DropButtonStyle READ DropButtonStyle WRITE setDropButtonStyle)

public:
  // Out of the Tab chain the field still takes the focus on a press of its
  // drawing area, and Qt gives it none on a press of its button or frame.
  void leaveTabChain() override;

  static constexpr int kDisabledColor = 0xBAC7C9; // RGB(201, 199, 186)
  static constexpr int kSelectedBack = 0xD09038;  // RGB(56, 144, 208)

  explicit SDateBox(QWidget *parent = nullptr);
  ~SDateBox() override;

  void setValue(const QString &v) override;
  QString CtlSplit() const { return ctlSplit_; }
  void setCtlSplit(const QString &v) { setMember(ctlSplit_, v, "CtlSplit"); }
  short LabelWidth() const { return labelWidth_; }
  void setLabelWidth(short v) { setMember(labelWidth_, v, "LabelWidth"); }
  QString DateType() const { return dateType_; }
  void setDateType(const QString &v) { setMember(dateType_, v, "DateType"); }
  bool ShowLabel() const { return showLabel_; }
  void setShowLabel(bool v) { setMember(showLabel_, v, "ShowLabel"); }
  int DateStyle() const { return dateStyle_; }
  void setDateStyle(int v) { setMember(dateStyle_, v, "DateStyle"); }
  QString FormatStr() const { return formatStr_; }
  void setFormatStr(const QString &v) { setMember(formatStr_, v, "FormatStr"); }
  bool UpdateTime() const { return updateTime_; }
  void setUpdateTime(bool v) { setMember(updateTime_, v, "UpdateTime"); }
  bool SystemTime() const { return systemTime_; }
  void setSystemTime(bool v) { setMember(systemTime_, v, "SystemTime"); }
  // One print width in millimetres per shown part.
  QString PrtChrSpace() const { return prtChrSpace_; }
  void setPrtChrSpace(const QString &v) { setMember(prtChrSpace_, v, "PrtChrSpace"); }
  int DropButtonStyle() const { return dropButtonStyle_; }
  void setDropButtonStyle(int v) { setMember(dropButtonStyle_, v, "DropButtonStyle"); }

  QList<PersistedProperty> persistedProperties() const override;

  // Opens the calendar pop-up under the field (above it near the screen's bottom).
  Q_INVOKABLE void OpenDate();
  // Lays the calendar out for a month and marks a day (see DateCalendar).
  Q_INVOKABLE QDate MoveDateCap(short yearN, short MonthY, short TDay);
  // Numerals of a part by DateStyle; the month and day numerals are also
  // written back into the argument. A refused argument (no number, a
  // negative one, a year without four digits in a Chinese style) fails the
  // script's call with a type or invalid-argument error and stays as it was.
  Q_INVOKABLE QVariant NumToYear(const QString &y) const;
  Q_INVOKABLE QVariant NumToMonth(QVariant &m) const;
  Q_INVOKABLE QVariant NumToDay(QVariant &d) const;
  // The same for callers that pass the argument by reference: the month and
  // day numerals are written back into it; a refused argument stays as it was.
  std::optional<QString> numToMonthInPlace(QString &m) const;
  std::optional<QString> numToDayInPlace(QString &d) const;
  // Refreshes the field's screen rectangle in fill-in mode.
  Q_INVOKABLE void PicMove();
  Q_INVOKABLE void PicDown() {}
  Q_INVOKABLE void PicMoveUp() {}

  // Private state, readable for hosts' tests and the designer.
  QString activePart() const { return activePart_; }
  bool hasFocusFlag() const { return hasFocus_; }
  bool openedAbove() const { return openedAbove_; }
  QRect fieldRect() const { return fieldRect_; }

  // The inner parts.
  // The calendar pop-up, built on first use.
  DateCalendar *calendar() const;
  // What takes the focus and the keys: the field itself, which draws its
  // value cells in the drawing area inside its frame.
  QWidget *surface() const;
  QRect surfaceRect() const { return surfaceRect_; }
  // The drop button is drawn by the field and pressed through it (a form of
  // many dates would otherwise build a widget for each).
  bool dropButtonShown() const { return buttonShown_; }
  bool dropButtonEnabled() const { return buttonEnabled_ && isEnabled(); }
  bool dropButtonDown() const { return buttonDown_; }
  QRect dropButtonRect() const { return buttonRect_; }
  // The up-down spin, built on first use.
  QWidget *spin() const;
  bool clockRunning() const { return timerSpace_.isActive(); }
  bool hoverTimerRunning() const { return timerFrame_.isActive(); }
  bool leaveWatchRunning() const { return timerLeave_.isActive(); }
  // The colour of the outer ring as it is painted now.
  QColor outerRingColor() const;

  // One tick of the clock, the hover watch and the outside-press watch, as
  // their timers run them (cursor position in screen pixels).
  void clockTick();
  void hoverTick(const QPoint &cursor);
  void leaveTick(const QPoint &cursor, bool leftButtonDown);

  // Handlers of the drawing area's events (at its own coordinates) and of
  // the inner parts.
  void surfacePressed(QMouseEvent *event);
  void surfaceMoved(QMouseEvent *event);
  void surfaceReleased(QMouseEvent *event);
  void surfaceKeyPressed(QKeyEvent *event);
  void surfaceFocusIn();
  void spinPressed(int delta);
  void dropButtonClicked();
  void calendarDayPressed();
  void calendarPicked(const QDate &d);
  void calendarCleared();
  void calendarMouseMoved(QMouseEvent *event);
  // Draws the value cells on the drawing surface.
  void paintSurface(QPainter &p, const QSize &size) const;

protected:
  void layOut() override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void leaveEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Where a mouse event on the field belongs: the drawing area, the drop
  // button, or the rest of the field (its frame, and what the spin passes on).
  enum class Part { None, Surface, Button, Frame };
  Part partAt(const QPoint &p) const;
  // Hands a mouse event to a handler, at the drawing area's coordinates when
  // the event is the area's, at the field's otherwise.
  void passOn(Part part, QMouseEvent *event, void (SDateBox::*handler)(QMouseEvent *));
  void paintDropButton(QPainter &p) const;
  void setButtonDown(bool down);
  void ShowDate();
  void raiseChange();
  void handlePress(QMouseEvent *event);
  // Whether the field takes the focus at all: a disabled one, like one in
  // design mode, does not; a read-only one does, and only refuses the edits.
  bool takesFocus() const;
  void handleMove(QMouseEvent *event);
  bool choosePart(int p);
  void pickToday();
  void clearValue();
  void hideCalendar();
  bool calendarShown() const;
  void focusLeft();
  QRect watchZone() const;
  std::optional<QDateTime> valueDate() const;
  // The part widths of CtlSplit.
  const QList<int> &splitWidths() const;
  QDateTime nowWall() const;

  // The value and the split read last, kept with what they were read from:
  // a form's dates are drawn and refreshed many times between changes.
  mutable QString parsedValue_;
  mutable std::optional<QDateTime> parsedDate_;
  mutable bool parsed_ = false;
  mutable QString readSplit_;
  mutable QList<int> splitWidths_;
  mutable bool splitRead_ = false;

  QString ctlSplit_ = QStringLiteral("60,60,60");
  short labelWidth_ = 20;
  QString dateType_ = QStringLiteral("＿年＿月＿日");
  bool showLabel_ = true;
  int dateStyle_ = 2;
  QString formatStr_ = QStringLiteral("yyyy年MM月dd日");
  bool updateTime_ = false;
  bool systemTime_ = false;
  QString prtChrSpace_ = QStringLiteral("60,60,60");
  int dropButtonStyle_ = 1;

  QString activePart_;
  bool hasFocus_ = false;
  bool openedAbove_ = false;
  QRect fieldRect_;
  bool hoverLit_ = false;
  bool greyText_ = false;

  // Until the first layout the parts stand where Qt puts a new child widget.
  QRect surfaceRect_{0, 0, 100, 30};
  QRect buttonRect_{0, 0, 100, 30};
  bool buttonShown_ = true;
  bool buttonEnabled_ = true;
  bool buttonDown_ = false;    // drawn pressed
  bool buttonPressed_ = false; // a left press began on it
  bool buttonHovered_ = false;
  Part grabbed_ = Part::None; // the part a held press began on
  bool outOfTabChain_ = false;
  mutable DateSpin *upDown1_ = nullptr;
  mutable DateCalendar *calendar_ = nullptr;
  LazyTimer timerSpace_;
  LazyTimer timerLeave_;
  LazyTimer timerFrame_;
};

} // namespace tq

#pragma once

#include "elements/element.h"
#include "elements/text/combo_items.h"

#include <QImage>
#include <QPointer>

namespace tq {

class ComboTextBox;
class ComboIdleBox;
class ComboPaintedPart;
class DropDownWindow;

// The drop-down list element: a text field with a list of items to choose
// from, shown as a flat list or a two-level tree in a floating window. Hosts
// fill the items on DropDownOpen (Clear, AddItem, ReSort), or the element
// builds them from its fixed list ItemData when DataStyle is 1.
class SComboBox : public Element {
  Q_OBJECT
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(int TextStyle READ TextStyle WRITE setTextStyle)
  Q_PROPERTY(int ComboStyle READ ComboStyle WRITE setComboStyle)
  Q_PROPERTY(int DropDownType READ DropDownType WRITE setDropDownType)
  Q_PROPERTY(int AlignHorizontal READ AlignHorizontal WRITE setAlignHorizontal)
  Q_PROPERTY(int AlignVertical READ AlignVertical WRITE setAlignVertical)
  Q_PROPERTY(qint64 hwnd READ hwnd)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
  Q_PROPERTY(QString TableName READ TableName WRITE setTableName)
  Q_PROPERTY(QString FieldName READ FieldName WRITE setFieldName)
  Q_PROPERTY(bool AutoFilter READ AutoFilter WRITE setAutoFilter)
  Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)
  Q_PROPERTY(int MaxDropDownItems READ MaxDropDownItems WRITE setMaxDropDownItems)
  Q_PROPERTY(int ListField READ ListField WRITE setListField)
  Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
  Q_PROPERTY(QString CtlName READ CtlName WRITE setCtlName)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(int DataStyle READ DataStyle WRITE setDataStyle)
  Q_PROPERTY(int ViewStyle READ ViewStyle WRITE setViewStyle)
  Q_PROPERTY(int SortMode READ SortMode WRITE setSortMode)
  Q_PROPERTY(QString ItemData READ ItemData WRITE setItemData)
  Q_PROPERTY(bool Match READ Match WRITE setMatch)
  Q_PROPERTY(QString Group READ Group WRITE setGroup)
  Q_PROPERTY(QImage DropDownPic READ DropDownPic WRITE setDropDownPic)
  Q_PROPERTY(QString RootName READ RootName WRITE setRootName)
  Q_PROPERTY(QString ID_Click READ ID_Click WRITE setID_Click)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE setFocusColor)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
  Q_PROPERTY(QString TipText READ TipText WRITE setTipText)
  Q_PROPERTY(int SaveImage READ SaveImage WRITE setSaveImage)
  // Public variables of the element: the last opening's window height and
  // direction (0 down, 1 up).
  Q_PROPERTY(int OpenFormHeight READ OpenFormHeight WRITE setOpenFormHeight)
  Q_PROPERTY(int ForWard READ ForWard WRITE setForWard)

public:
  static constexpr int kPlaceholderGrey = 0xD5D8DC; // RGB(220,216,213)
  static constexpr int kDisabledBorder = 0xBAC7C9;  // RGB(201,199,186)
  static constexpr int kStripWidth = 20;

  explicit SComboBox(QWidget *parent = nullptr);
  ~SComboBox() override;

  // Text and value.
  QString Text() const;
  void setText(const QString &v);
  QString Value() const { return value_; }
  void setValue(const QString &v);
  QString SelText() const;
  void setSelText(const QString &v);

  // Members that write through to the text box.
  bool ReadOnly() const;
  void setReadOnly(bool v);
  void setElementEnabled(bool v);
  int AlignHorizontal() const { return alignHorizontal_; }
  void setAlignHorizontal(int v);
  int MaxLength() const;
  void setMaxLength(int v);

  void setElementFont(const QFont &f) override;

  // For the program's own windows, not a member scripts see: the text stays
  // on one line and a long one shows its end (the file name of a path).
  void setOneLineShowingEnd(bool on);

  int TextStyle() const { return textStyle_; }
  void setTextStyle(int v);
  int ComboStyle() const { return comboStyle_; }
  void setComboStyle(int v);
  int DropDownType() const { return dropDownType_; }
  void setDropDownType(int v);
  int AlignVertical() const { return alignVertical_; }
  void setAlignVertical(int v);
  QString TableName() const { return tableName_; }
  void setTableName(const QString &v);
  QString FieldName() const { return fieldName_; }
  void setFieldName(const QString &v);
  bool AutoFilter() const { return autoFilter_; }
  void setAutoFilter(bool v);
  int ItemHeight() const { return itemHeight_; }
  void setItemHeight(int v);
  int MaxDropDownItems() const { return maxDropDownItems_; }
  void setMaxDropDownItems(int v);
  int ListField() const { return listField_; }
  void setListField(int v);
  QString CtlName() const { return ctlName_; }
  void setCtlName(const QString &v);
  bool Match() const { return match_; }
  void setMatch(bool v);
  QString Group() const { return group_; }
  void setGroup(const QString &v);
  QString RootName() const { return rootName_; }
  void setRootName(const QString &v);
  int FocusColor() const { return focusColor_; }
  void setFocusColor(int v);
  QString TipText() const { return tipText_; }
  void setTipText(const QString &v);
  int SaveImage() const { return saveImage_; }
  void setSaveImage(int v);
  QImage DropDownPic() const { return dropDownPic_; }
  void setDropDownPic(const QImage &v);
  int OpenFormHeight() const { return openFormHeight_; }
  void setOpenFormHeight(int v) { openFormHeight_ = v; }
  int ForWard() const { return forWard_; }
  void setForWard(int v) { forWard_ = v; }

  // Items.
  int ListCount() const { return items_.count(); }
  int ListIndex() const { return listIndex_; }
  void setListIndex(int v);
  QString ID_Click() const { return idClick_; }
  void setID_Click(const QString &v);
  QString ItemData() const { return itemData_; }
  void setItemData(const QString &v);
  int DataStyle() const { return dataStyle_; }
  void setDataStyle(int v);
  int SortMode() const { return sortMode_; }
  void setSortMode(int v);
  int ViewStyle() const { return viewStyle_; }
  void setViewStyle(int v);
  const ComboItemList &items() const { return items_; }

  Q_INVOKABLE void AddItem(const QString &ComboStr, int ID = 0, const QString &ParentStr = QString());
  Q_INVOKABLE void Clear();
  Q_INVOKABLE void RemoveItem(int Index);
  Q_INVOKABLE QString List(int Index) const { return items_.text(Index); }
  Q_INVOKABLE void setList(int Index, const QString &v);
  Q_INVOKABLE int ListID(int Index) const { return items_.id(Index); }
  Q_INVOKABLE void setListID(int Index, int v);
  Q_INVOKABLE int FindItem(int IndexStart, const QString &ItemString, bool Exact = false) const;
  Q_INVOKABLE void ReSort();

  // The drop-down.
  Q_INVOKABLE void OpenCombo();
  Q_INVOKABLE void PicMove();
  Q_INVOKABLE void PicDown();
  Q_INVOKABLE void PicMoveUp();

  QList<PersistedProperty> persistedProperties() const override;

  // Inner parts and drawn state, for hosts that look at them and for tests.
  enum class ButtonLook { Normal, Hot, Pressed };
  ButtonLook buttonLook() const { return look_; }
  bool dropDownOpen() const;
  // The list pop-up, built on first use.
  DropDownWindow *dropDownWindow() const;
  // The text box, built on first use: until the focus or the pointer comes
  // to it, a stand-in draws its text.
  ComboTextBox *textBox() const;
  bool textBoxBuilt() const { return text1_ != nullptr; }
  // Where the drop button strip lies in the element. The element draws it
  // and takes the pointer's events on it itself: a form holds many lists,
  // and a widget for each strip costs its building, show and paint.
  QRect stripRect() const { return strip_; }
  // The save button and the save mark, built on first use.
  QWidget *saveButton() const;
  QWidget *saveMark() const;
  QWidget *listKeyTarget() const;
  QColor outerRingColor() const { return outerRing_; }
  QColor innerBorderColor() const { return innerBorder_; }
  bool hasFocusFlag() const { return hasFocus_; }
  bool pickGuard() const { return pickGuard_; }
  int hoverRow() const { return hoverRow_; }
  double baseFontSize() const { return baseFontSize_; }
  QRect elementRect() const { return elementRect_; }

signals:
  void SelectedIndexChanged();
  void TextChanged();
  void DropDownPicClick();
  void SaveClick();
  void CtlGotFocus();
  void CtlLostFocus();
  void Change();
  void Click();
  void DblClick();
  void DropDownOpen();
  void DropDownClose(int &ID);
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);
  void Resize();
  void MouseEnter(int &X, int &y);
  void MouseLeave(int &X, int &y);

protected:
  void layOut() override;
  void readStoredProperty(const QString &name, const QVariant &value) override;
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void hideEvent(QHideEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool fillIn() const { return Status() == 1 && Enabled(); }
  bool hasPicture() const { return !dropDownPic_.isNull(); }
  QColor winColor(int v) const;

  void textChangeHandling();
  void fitText();
  void placeTextVertically();
  int letterHeightTwips() const;
  void clearTipText();
  void showPlaceholder();
  void loadItemData();

  void enterElement();
  void leaveElement();
  // The value the box's text stands for.
  QString enteredValue() const;
  void focusMoved(QWidget *old, QWidget *now);
  void textBoxFocusIn();
  void textBoxFocusOut();
  void surfaceMove();

  void stripPress(QMouseEvent *e);
  // A move on the strip or on the save mark (part).
  void stripMove(QMouseEvent *e, QWidget *part);
  // Whether a mouse event belongs to the strip: a press by where it lands,
  // the rest of it, up to the release of the last button, with the press.
  bool onStrip(const QMouseEvent *e) const;
  void listKeyDown(QKeyEvent *e);
  // Home, End and Enter typed into a list-only element while its list is
  // open: the first or last item lit and in view, or the lit item picked.
  // False for any other key, which goes on as typed.
  bool listOnlyKey(QKeyEvent *e);
  void raiseKeyDown(QKeyEvent *e);
  void raiseKeyPress(QKeyEvent *e);
  void raiseKeyUp(QKeyEvent *e);

  void rowHovered(int row);
  void rowPressed(int row);
  void leafClicked(const QString &text, int id);
  void closeWindow();
  void hoverTick();
  void outsidePress(const QPoint &global);
  void startLeaveWatch();
  void stopLeaveWatch();
  void takeElementRect();

  void paintStrip(QPainter &p);

  // The text box, or its stand-in until it is built, for what both do.
  QWidget *box() const;
  template <class F> decltype(auto) onBox(F &&f) const { return text1_ ? f(text1_) : f(idle_); }
  void buildTextBox();
  void refreshBox();

  // Inner parts.
  mutable ComboTextBox *text1_ = nullptr;
  ComboIdleBox *idle_ = nullptr;
  QRect strip_;
  bool stripHeld_ = false; // a press on the strip, until its buttons are let go
  bool stripHand_ = false; // the strip shows the pointing hand, as a picker's
  mutable ComboPaintedPart *savePic_ = nullptr;
  mutable ComboPaintedPart *saveMark_ = nullptr;
  mutable QWidget *combo1_ = nullptr;
  mutable DropDownWindow *window_ = nullptr;
  void placeScrollBar() const;
  LazyTimer timerFrame_;
  LazyTimer timerRefresh_;
  bool leaveWatch_ = false;

  // Properties.
  QString value_;
  QString shownValue_; // the box's text for value_ as it was given
  QString text_;
  int textStyle_ = 0;
  int comboStyle_ = 0;
  int dropDownType_ = 0;
  int alignHorizontal_ = 0;
  int alignVertical_ = 2;
  QString tableName_, fieldName_;
  bool autoFilter_ = true;
  int itemHeight_ = 18;
  int maxDropDownItems_ = 8;
  int listField_ = 0;
  int listIndex_ = 0;
  QString ctlName_;
  int dataStyle_ = 0;
  int viewStyle_ = 0;
  int sortMode_ = 0;
  QString itemData_;
  bool match_ = false;
  QString group_;
  QImage dropDownPic_;
  QImage dropImage_; // what the strip shows: the arrow or the picture
  QString rootName_;
  QString idClick_ = QStringLiteral("-1");
  int focusColor_ = 0xFFFFFF;
  QString tipText_;
  int saveImage_ = 0;
  int openFormHeight_ = 0;
  int forWard_ = 0;

  ComboItemList items_;

  // State.
  bool hasFocus_ = false;
  bool entered_ = false;
  QMetaObject::Connection focusWatch_; // while entered_
  bool pickGuard_ = false;
  double baseFontSize_ = 0;
  int hoverRow_ = 0;
  bool buttonPressed_ = false;
  ButtonLook look_ = ButtonLook::Normal;
  QRect elementRect_;
  QColor outerRing_;
  QColor innerBorder_;
  QColor surface_;
  QString lastText_;
};

} // namespace tq

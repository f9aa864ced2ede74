#pragma once

#include "elements/element.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class QMimeData;
class QToolButton;
class QLabel;

namespace tq {

class STextBox;
class EditBoxText;

// The inner edit box of a text field: multi-line, no border, its formatting
// rectangle set through the viewport margins.
class TextBoxEdit : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TextBoxEdit(STextBox *owner);
  void setFormattingTop(int top, int bottom);
  void setWrapModeFor(const QString &text);
  // Puts a text into the box, wrapped as wrapModeFor says.
  void setWrappedText(const QString &text);
  void baseKeyPress(QKeyEvent *event) { QPlainTextEdit::keyPressEvent(event); }
  void baseInputMethod(QInputMethodEvent *event) { QPlainTextEdit::inputMethodEvent(event); }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
  bool canInsertFromMimeData(const QMimeData *source) const override;
  void insertFromMimeData(const QMimeData *source) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool focusNextPrevChild(bool next) override;

private:
  STextBox *owner_;
};

// The text field element ("编辑框"), also the general input box of the
// program's own windows: it shows the formatted Value while idle and the raw
// Value while it is edited, filters keystrokes by pattern, fits its font to
// the box and places the text vertically.
class STextBox : public Element {
  Q_OBJECT
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnlyProp)
  Q_PROPERTY(bool Required READ Required WRITE setRequired)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString Value READ Value WRITE setValue)
  Q_PROPERTY(QString ProFix READ ProFix WRITE setProFix)
  Q_PROPERTY(QString FormatStr READ FormatStr WRITE setFormatStr)
  Q_PROPERTY(QString DataVail READ DataVail WRITE setDataVail)
  Q_PROPERTY(int FormatType READ FormatType WRITE setFormatType)
  Q_PROPERTY(bool ZeroStyle READ ZeroStyle WRITE setZeroStyle)
  Q_PROPERTY(int EditStyle READ EditStyle WRITE setEditStyle)
  Q_PROPERTY(int AlignHorizontal READ AlignHorizontal WRITE setAlignHorizontal)
  Q_PROPERTY(int AlignVertical READ AlignVertical WRITE setAlignVertical)
  Q_PROPERTY(int TextStyle READ TextStyle WRITE setTextStyle)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProp)
  Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE setPasswordChar)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE setFocusColor)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
  Q_PROPERTY(qint64 hwnd READ hwnd)
  Q_PROPERTY(QString TipText READ TipText WRITE setTipText)
  Q_PROPERTY(int SaveImage READ SaveImage WRITE setSaveImage)
  Q_PROPERTY(bool SpinButton READ SpinButton WRITE setSpinButton)
  Q_PROPERTY(int NumDecimal READ NumDecimal WRITE setNumDecimal)
  Q_PROPERTY(bool Thousands READ Thousands WRITE setThousands)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)

public:
  static constexpr int kTipColor = 0xD5D8DC;       // RGB(220, 216, 213)
  static constexpr int kDisabledBorder = 0xBAC7C9; // RGB(201, 199, 186)

  explicit STextBox(QWidget *parent = nullptr);
  ~STextBox() override;

  QString Text() const;
  void setText(const QString &v);
  QString Value() const { return value_; }
  void setValue(const QString &v);
  QString ProFix() const { return proFix_; }
  void setProFix(const QString &v);
  QString FormatStr() const { return formatStr_; }
  void setFormatStr(const QString &v);
  QString DataVail() const { return dataVail_; }
  void setDataVail(const QString &v);
  int FormatType() const { return formatType_; }
  void setFormatType(int v);
  bool ZeroStyle() const { return zeroStyle_; }
  void setZeroStyle(bool v);
  int EditStyle() const { return editStyle_; }
  void setEditStyle(int v);
  int AlignHorizontal() const { return alignHorizontal_; }
  void setAlignHorizontal(int v);
  int AlignVertical() const { return alignVertical_; }
  void setAlignVertical(int v);
  int TextStyle() const { return textStyle_; }
  void setTextStyle(int v);
  void setEnabledProp(bool v);
  void setReadOnlyProp(bool v);
  QString PasswordChar() const { return passwordChar_; }
  void setPasswordChar(const QString &v);
  int FocusColor() const { return focusColor_; }
  void setFocusColor(int v);
  int MaxLength() const { return maxLength_; }
  void setMaxLength(int v);
  QString TipText() const { return tipText_; }
  void setTipText(const QString &v);
  int SaveImage() const { return saveImage_; }
  void setSaveImage(int v);
  bool SpinButton() const { return spinButton_; }
  void setSpinButton(bool v);
  int NumDecimal() const { return numDecimal_; }
  void setNumDecimal(int v);
  bool Thousands() const { return thousands_; }
  void setThousands(bool v);

  void setElementFont(const QFont &f) override;

  // Whether s matches the pattern P (VBScript regular expression, case
  // sensitive, a match anywhere counts). A pattern that does not compile
  // matches nothing.
  Q_INVOKABLE bool bTest(const QString &s, const QString &P) const;
  Q_INVOKABLE QString NumToHundred(double s) const;

  QList<PersistedProperty> persistedProperties() const override;

  // The inner edit box (hosts read its font; tests drive it). A field builds
  // it when it is first edited or looked into; until then the field draws
  // its text itself, as the box would.
  TextBoxEdit *editBox() const;
  bool hasEditBox() const { return text1_ != nullptr; }
  bool isEditing() const { return focused_; }
  // The pattern a typed character is tested against; empty for no filter.
  QString keystrokePattern() const;
  // A value the clerk chose elsewhere (a row picked from a data table)
  // enters the field as a typed one does when the field is left: it shows at
  // once, and is checked and formatted; a refusal is told and the text stays
  // in the field to be corrected.
  void enterValue(const QString &v);
  // Whether a typed character is let in, given the edit box's text and its
  // selection (start, length); the candidate replaces the selection.
  bool acceptsKey(QChar c, const QString &text, int selStart, int selLength) const;
  // What a refused paste tells: a text the field's typing would not take,
  // or one past its length.
  static QString pasteRefusedText(const QString &pasted) {
    return QStringLiteral("粘贴的“") + pasted + QStringLiteral("”不符合本栏的输入格式，没有粘贴！");
  }
  static QString pasteTooLongText(int maxLength) {
    return QStringLiteral("粘贴的内容超过本栏的长度（最多%1个字符），没有粘贴！").arg(maxLength);
  }
  // The vertical position of the text inside the edit box (pixels).
  int formattingTop() const;
  double baseFontSize() const { return baseFontSize_; }

signals:
  void Click();
  void DblClick();
  void SaveClick();
  void CtlGotFocus();
  void CtlLostFocus();
  void Change();
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);

protected:
  void layOut() override;
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void readStoredProperty(const QString &name, const QVariant &value) override;
  bool hoverHeld() const override { return focused_; }
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  friend class TextBoxEdit;
  TextBoxEdit *buildEditBox();
  // The box's state, kept here so that it holds while the box is not built
  // and is handed to the box when it is.
  QString boxText() const;
  void setBoxText(const QString &text);
  QFont boxFont() const;
  void setBoxFont(const QFont &font);
  void setBoxGeometry(const QRect &r);
  void setBoxShown(bool shown);
  QPalette boxPalette() const;
  QRect boxViewport() const;
  void paintIdleBox(QPainter &painter);
  bool forwardToBox(QMouseEvent *event);
  void enterFocus();
  void buildSpin();
  void buildSavePic();
  void showNow(QString text);
  void showUnshownText();
  void layOutText();
  void FormatValue();
  // The grey prompt in place of an empty text, while the field lacks the focus.
  void showTipWhenEmpty();
  void showTip();
  void textChanged();
  void fitFont();
  void placeVertically();
  bool canTakeInput() const;
  void maybeStartHover();
  void editKeyPress(QKeyEvent *event);
  // Ctrl+V: the clipboard's text put in whole where the caret stands, when
  // the field's typing pattern and length take it; refused with a word.
  void pasteWhole();
  // The masked box: the box shows one mask character for each character of
  // the text, which lives in maskedText_; every entry goes through here.
  bool masked() const { return !passwordChar_.isEmpty(); }
  QString maskFor(const QString &text) const;
  void maskedKeyPress(QKeyEvent *event);
  void maskedInputMethod(QInputMethodEvent *event);
  void maskedPaste(const QString &text);
  // Puts an entry in place of the box positions [from, to); false when it
  // is refused (with a word, unless a single key was refused by the
  // keystroke filter or the length, as in any field).
  enum class Entry { Key, InputMethod, Paste };
  bool replaceMasked(int from, int to, const QString &entry, Entry kind);
  // Brings the box back to the mask after it edited itself (a deletion by
  // its own keys is taken over, anything else undone).
  void keepMask();
  void setMaskedCaret(int pos);
  void editFocusIn();
  void editFocusOut(QWidget *newFocus);
  void leaveElement();
  // Puts the value into the box as editing shows it, and keeps that text.
  void showEntry();
  // The value the box's text stands for: the value itself while the text
  // is still what entry showed.
  QString enteredValue() const;
  bool leaveBackwards();
  void spin(int delta);
  void saveClicked();
  void raiseFocusMouse();
  void setEditColors(int back, int fore);
  int lineCount(const QFont &font, int limit) const;

  TextBoxEdit *text1_ = nullptr; // built when first needed
  QString boxText_;              // the box's text while it is not built
  QFont boxFont_;                // the font given to the box, fitted
  QRect boxRect_;
  bool boxShown_ = false;
  bool boxEnabled_ = true;
  bool tabStopDropped_ = false; // disabled, the field gave up its Tab stop
  bool boxReadOnly_ = false;
  Qt::Alignment boxAlign_ = Qt::AlignLeft;
  std::optional<QColor> boxBase_, boxFore_; // colours given to the box
  std::unique_ptr<EditBoxText> idleText_;   // the idle box's text, laid out
  // A click into the idle box: the focus came with the press, which is
  // handed to the box once it is built.
  bool mouseEntryPending_ = false;
  bool pressForwarded_ = false; // the press went to the box: so do moves and release
  bool forwarding_ = false;
  bool showingTip_ = false; // the placeholder text is what the box shows
  QWidget *spin_ = nullptr;
  QToolButton *spinUp_ = nullptr;
  QToolButton *spinDown_ = nullptr;
  QLabel *savePic_ = nullptr;
  LazyTimer timerRefresh_;

  QString value_;
  QString proFix_;
  QString formatStr_ = QStringLiteral("#,##0.00");
  QString dataVail_;
  int formatType_ = 0;
  bool zeroStyle_ = true;
  int editStyle_ = 0;
  int alignHorizontal_ = 0;
  int alignVertical_ = 2;
  int textStyle_ = 0;
  QString passwordChar_;
  int focusColor_ = 0xFFFFFF;
  int maxLength_ = 0;
  QString tipText_;
  int saveImage_ = 0;
  bool spinButton_ = false;
  int numDecimal_ = 2;
  bool thousands_ = true;

  double baseFontSize_ = 0;
  bool focused_ = false;
  QString entryText_;         // what the box showed on focus entry
  bool committing_ = false;   // leaving the field: its text becomes the value
  bool clerkEntry_ = false;   // the value being set is what the clerk typed
  bool entryRefused_ = false; // the last value the clerk typed was refused
  bool inTextChange_ = false;
  bool updatingText_ = false;
  int formattingTop_ = 0;
  QString maskedText_; // the real text while a mask character shows
  // The last change the box made to its text by itself (position, removed,
  // added), for keepMask.
  std::optional<std::array<int, 3>> boxEdit_;
  // The text given while the field was out of sight, put into the box when
  // it shows (or is looked into).
  std::optional<QString> unshownText_;
};

} // namespace tq

#pragma once

#include "elements/lazy_timer.h"
#include "elements/property_bag.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace tq {

// The base of the ten template element classes (STextBox, SComboBox, SDateBox,
// SMoney, SImage, SCode, SCheckBox, SSpace, SLabel, SGrid). Hosts drive every
// element by member name without knowing its class, so each member is a
// Q_PROPERTY named exactly as the system names it, methods are Q_INVOKABLE and
// events are Qt signals named as the events.
//
// How an element class derives from it:
//
//   class STextBox : public Element {
//     Q_OBJECT
//     // Shared members this kind has: reuse the base's storage and accessors.
//     Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
//     Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
//     // Its own members, each setter ending with markChanged("Name").
//     Q_PROPERTY(QString Value READ Value WRITE setValue)
//   public:
//     explicit STextBox(QWidget *parent = nullptr);
//     QList<PersistedProperty> persistedProperties() const override;
//   signals:  // in the order the element declares its events
//     void Click();
//     void KeyDown(short &KeyCode, short &Shift);
//   protected:
//     void layOut() override;  // runs on resize and Refresh
//   };
//
// Registering (in the class's .cpp, inside namespace tq):
//
//   TQ_REGISTER_ELEMENT(STextBox)   // see element_registry.h
//
// Raising an event (typed signal and the generic ObjectEvent in one go;
// parameters go by reference and come back changed when a handler changed
// them):
//
//   short key = 13, shift = 0;
//   raiseEvent(&STextBox::KeyDown, "KeyDown", key, shift);
//   raiseEvent(&STextBox::Click, "Click");
//
// MouseDown, MouseMove and MouseUp are declared here because every kind has
// them; the base raises them for mouse actions on the element's own surface,
// and an inner part passes its mouse events on with raiseMouseEvent().
//
// Persisting (elements placed on the program's own windows): list the
// persisted properties with their defaults in persistedProperties(), in the
// order the element writes them; WriteProperties/ReadProperties do the rest.
// Override readStoredProperty() where reading must differ from the setter
// (a text field stores its Value without formatting it).
//
// Hover frame: call startHoverWatch() from a qualifying mouse move in fill-in
// mode; override hoverHeld() (focused editable elements keep the frame) and
// hoverEntered()/hoverLeft() to raise MouseEnter/MouseLeave where declared;
// call paintHoverRing() at the end of paintEvent().
//
// Colours are Windows colour values (0x00BBGGRR) in a signed 32-bit Long, so
// system colours such as 0x80000012 are negative numbers here.
class Element : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Status READ Status WRITE setStatus)
  Q_PROPERTY(double PrtLeft READ PrtLeft WRITE setPrtLeft)
  Q_PROPERTY(double PrtTop READ PrtTop WRITE setPrtTop)
  Q_PROPERTY(double PrtWidth READ PrtWidth WRITE setPrtWidth)
  Q_PROPERTY(double PrtHeight READ PrtHeight WRITE setPrtHeight)
  Q_PROPERTY(QString PrtFont READ PrtFont WRITE setPrtFont)
  Q_PROPERTY(int PrtFontColor READ PrtFontColor WRITE setPrtFontColor)
  Q_PROPERTY(QString RunCode READ RunCode WRITE setRunCode)
  Q_PROPERTY(QFont Font READ Font WRITE setElementFont)
  Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
  Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
  // Place and size on the canvas in pixels, as Move sets them.
  Q_PROPERTY(int Left READ Left WRITE setLeft)
  Q_PROPERTY(int Top READ Top WRITE setTop)
  Q_PROPERTY(int Width READ Width WRITE setWidth)
  Q_PROPERTY(int Height READ Height WRITE setHeight)
  // The container's Tab settings as the element's row gives them, kept for
  // scripts: the Tab key follows the order in which elements are made.
  Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)
  Q_PROPERTY(int TabIndex READ TabIndex WRITE setTabIndex)

public:
  // One persisted setting: its key (the property name) and its default.
  struct PersistedProperty {
    QString name;
    QVariant defaultValue;
  };

  // Defaults shared by the kinds (each kind may start differently).
  static constexpr int kDefaultForeColor = int(0x80000012); // system button text
  static constexpr int kDefaultBackColor = 0xFFFFFF;
  static constexpr int kDefaultBorderColor = 14001492; // 0xD5A554
  static constexpr int kHoverRingColor = 0xFFE485;
  static constexpr int kRestRingColor = 0xFFF8D9;
  static constexpr int kTwipsPerPixel = 15;
  static QString defaultPrtFont();

  explicit Element(QWidget *parent = nullptr);
  ~Element() override;

  // Members every element has.
  int Status() const { return status_; }
  void setStatus(int v);
  double PrtLeft() const { return prtLeft_; }
  void setPrtLeft(double v);
  double PrtTop() const { return prtTop_; }
  void setPrtTop(double v);
  double PrtWidth() const { return prtWidth_; }
  void setPrtWidth(double v);
  double PrtHeight() const { return prtHeight_; }
  void setPrtHeight(double v);
  QString PrtFont() const { return prtFont_; }
  void setPrtFont(const QString &v);
  int PrtFontColor() const { return prtFontColor_; }
  void setPrtFontColor(int v);
  QString RunCode() const { return runCode_; }
  void setRunCode(const QString &v);
  virtual QFont Font() const { return font(); }
  virtual void setElementFont(const QFont &f);
  int ForeColor() const { return foreColor_; }
  void setForeColor(int v);
  int BackColor() const { return backColor_; }
  void setBackColor(int v);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);
  bool Locked() const { return locked_; }
  void setLocked(bool v);
  int Left() const { return x(); }
  void setLeft(int v) { Move(v, y(), width(), height()); }
  int Top() const { return y(); }
  void setTop(int v) { Move(x(), v, width(), height()); }
  int Width() const { return width(); }
  void setWidth(int v) { Move(x(), y(), std::max(v, 0), height()); }
  int Height() const { return height(); }
  void setHeight(int v) { Move(x(), y(), width(), std::max(v, 0)); }
  bool TabStop() const { return tabStop_; }
  void setTabStop(bool v) { tabStop_ = v; }
  // Takes the element out of the Tab key's way; a press still gives it the
  // focus where a press gave it before.
  virtual void leaveTabChain();
  int TabIndex() const { return tabIndex_; }
  void setTabIndex(int v) { tabIndex_ = v; }

  // Members most kinds have. A kind that has one declares the Q_PROPERTY
  // itself with these accessors (see the class comment).
  int BorderColor() const { return borderColor_; }
  void setBorderColor(int v);
  bool Enabled() const { return enabled_; }
  void setElementEnabled(bool v);
  bool ReadOnly() const { return readOnly_; }
  void setReadOnly(bool v);
  bool Required() const { return required_; }
  void setRequired(bool v);
  double PrtChrSpace() const { return prtChrSpace_; }
  void setPrtChrSpace(double v);
  int BackStyle() const { return backStyle_; }
  void setBackStyle(int v);
  // An opaque handle that names the element's window; nothing dereferences it.
  qint64 hwnd() const { return opaqueHandle(this); }
  // A handle for p that stays the same for p but tells scripts nothing of
  // where it lies in memory (a keyed hash, never the address).
  static qint64 opaqueHandle(const void *p);

  // Lays the element out and repaints it from its current properties.
  Q_INVOKABLE virtual void Refresh();
  // Moves and sizes the element in its container's pixels. A size change
  // runs the layout even while the canvas is hidden (continuous printing
  // lays elements out on a canvas nobody sees), where Qt would hold the
  // resize back until the element is shown.
  Q_INVOKABLE void Move(int left, int top, int width, int height);

  // While its template row sets it up, an element may put off the drawing
  // each setting would cause and draw once, at its size, when the row is done.
  void beginRowSetUp() { settingUp_ = true; }
  void endRowSetUp() {
    settingUp_ = false;
    rowSetUpEnded();
  }

  // Persistence for elements placed on the program's own windows.
  virtual QList<PersistedProperty> persistedProperties() const;
  void WriteProperties(PropertyBag &bag) const;
  void ReadProperties(const PropertyBag &bag);

  // The font a new element takes: its container's.
  QFont containerFont() const;

  // The colour of the hover ring as last painted by the hover watch; invalid
  // while the watch has painted none since the last layout.
  QColor hoverRingColor() const;
  bool hoverWatchRunning() const { return hoverTimer_.isActive(); }
  // The watch's timer, whose ticks a caller can count.
  const QTimer &hoverWatch() const { return hoverTimer_.timer(); }

  // Mouse event codes of the system: Button 1 left, 2 right, 4 middle; Shift
  // 1 Shift, 2 Ctrl, 4 Alt.
  static short buttonCode(Qt::MouseButtons buttons);
  static short shiftCode(Qt::KeyboardModifiers modifiers);
  // The Windows virtual-key code of a key (13 Enter, 9 Tab, 37-40 arrows,
  // letters and digits their upper-case codes), as KeyDown handlers see it.
  static short keyCode(const QKeyEvent *event);

signals:
  // Every event, generically: its name and its parameters, by reference.
  void ObjectEvent(const QString &name, QVariantList &args);
  // A property changed (its name), so that stored settings follow it.
  void PropertyChanged(const QString &name);
  void MouseDown(short &Button, short &Shift, float &X, float &y);
  void MouseMove(short &Button, short &Shift, float &X, float &y);
  void MouseUp(short &Button, short &Shift, float &X, float &y);

protected:
  // The layout routine: runs when the element is resized and at Refresh.
  virtual void layOut() {}
  bool settingUp() const { return settingUp_; }
  virtual void rowSetUpEnded() {}
  // Reports a property change to the container.
  void markChanged(const char *name);
  void connectNotify(const QMetaMethod &signal) override;

  // Reads one stored setting into the element; the default sets the property.
  virtual void readStoredProperty(const QString &name, const QVariant &value);
  // The print placement every kind stores: PrtLeft to PrtFontColor.
  static QList<PersistedProperty> printPlacement();

  // Raises an event by its typed signal and generically by name.
  template <typename C, typename... P, typename... A>
  void raiseEvent(void (C::*signal)(P...), const char *name, A &...args) {
    // A run sets a field's text for every record with no one listening:
    // the name and the parameters are only made once someone has listened.
    if (eventHeard_) {
      QVariantList list{QVariant::fromValue(args)...};
      emit ObjectEvent(QString::fromLatin1(name), list);
      copyBack(list, 0, args...);
    }
    (static_cast<C *>(this)->*signal)(args...);
  }
  // Raises an event generically only.
  void raiseEvent(const char *name, QVariantList &args) {
    if (eventHeard_)
      emit ObjectEvent(QString::fromLatin1(name), args);
  }

  // Raises MouseDown/MouseMove/MouseUp for a mouse event that `part` (this
  // element or one of its inner parts) received, in twips relative to part.
  enum class MouseKind { Down, Move, Up };
  void raiseMouseEvent(MouseKind kind, const QMouseEvent *event);

  // Hover frame.
  void startHoverWatch();
  void stopHoverWatch();
  // Forgets the painted ring (the layout repaints the element at rest).
  void resetHoverRing();
  virtual bool hoverHeld() const { return false; }
  virtual void hoverEntered(int &x, int &y) {
    Q_UNUSED(x);
    Q_UNUSED(y);
  }
  virtual void hoverLeft(int &x, int &y) {
    Q_UNUSED(x);
    Q_UNUSED(y);
  }
  void paintHoverRing(QPainter &painter) const;
  // The frame drawRect(r) draws with the painter's pen of one pixel: where
  // the painter only shifts, the same pixels are filled edge by edge, which
  // costs a fraction of stroking them.
  static void outlineRect(QPainter &painter, const QRect &r);

  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  template <typename T, typename... R>
  static void copyBack(const QVariantList &list, int i, T &first, R &...rest) {
    first = list.at(i).template value<T>();
    copyBack(list, i + 1, rest...);
  }
  static void copyBack(const QVariantList &, int) {}
  void hoverTick();

  bool settingUp_ = false;
  // Every setting counts itself here, so that a layout made while the
  // element was hidden can tell whether it still holds when it is shown.
  quint32 changes_ = 0;
  std::optional<quint32> hiddenLayout_; // changes_ when Move last laid it out hidden
  bool changeHeard_ = false;            // PropertyChanged has had a listener
  bool eventHeard_ = false;             // and ObjectEvent
  int status_ = 0;
  double prtLeft_ = 0, prtTop_ = 0, prtWidth_ = 0, prtHeight_ = 0;
  QString prtFont_;
  int prtFontColor_ = 0;
  QString runCode_;
  int foreColor_ = kDefaultForeColor;
  int backColor_ = kDefaultBackColor;
  int borderStyle_ = 1;
  bool locked_ = false;
  int borderColor_ = kDefaultBorderColor;
  bool enabled_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  double prtChrSpace_ = 0;
  int backStyle_ = 0;
  bool tabStop_ = true;
  int tabIndex_ = 0;

  LazyTimer hoverTimer_;
  QRect hoverRect_;
  enum class Ring { None, Hover, Rest } ring_ = Ring::None;
};

} // namespace tq

/*
 * Shows one glyph for a value and steps to the next value on a click. A press and release on the
 * surface lead to clicked(), which passes the next value to setValue; that derives the glyph text
 * paintSurface draws. Loading stored properties goes around setValue.
 */
#include "elements/amount_date/check_element.h"

#include "elements/amount_date/check_glyph.h"
#include "elements/amount_date/money_surface.h"
#include "elements/element_registry.h"
#include "platform/vbscript/qobject_bridge.h"

#include <QMouseEvent>
#include <QPainter>

namespace tq {

namespace {
constexpr int kErrInvalidPropertyValue = 380;
} // namespace

TQ_REGISTER_ELEMENT(SCheckBox)

SCheckBox::SCheckBox(QWidget *parent) : CellElement(parent) {
  setElementFont(containerFont());
  // Replaces the press handler set by the CellElement constructor, so a press on the surface no
  // longer reaches pointerPress. The base's paint and move handlers stay in place.
  surface_.onMousePress = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Down, e);
    pressed_ = e->button() == Qt::LeftButton;
  };
  surface_.onMouseRelease = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Up, e);
    // A click is a press and a release on the surface.
    const bool click = pressed_ && surface_.rect().contains(e->position().toPoint());
    // Cleared before clicked() runs, so one press gives at most one click. A release outside the
    // surface gives none.
    pressed_ = false;
    if (click)
      clicked();
  };
  surface_.onFocusIn = [this] { raiseEvent(&SCheckBox::CtlGotFocus, "CtlGotFocus"); };
  surface_.onFocusOut = [this] { raiseEvent(&SCheckBox::CtlLostFocus, "CtlLostFocus"); };
}

void SCheckBox::setValue(const QString &v) {
  value_ = v;
  if (!checkValueShowable(v)) {
    // No glyph position: the value is kept, the glyph and drawing stay.
    markChanged("Value");
    vbscript::raiseHostError(kErrInvalidPropertyValue, QStringLiteral("无效的属性值"));
    return;
  }
  text_ = checkGlyphText(ctlStyle_, v);
  update();
  // The surface is repainted separately because the glyph is drawn there, not on the element.
  surface_.update();
  markChanged("Value");
}

QList<Element::PersistedProperty> SCheckBox::persistedProperties() const {
  QList<PersistedProperty> list{
      {QStringLiteral("BackStyle"), 0},
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("ReadOnly"), false},
      {QStringLiteral("Text"), QString()},
      {QStringLiteral("Value"), QString()},
      {QStringLiteral("CtlStyle"), QStringLiteral("空√")},
      {QStringLiteral("GroupString"), QString()},
  };
  list.append(printPlacement());
  list.append(PersistedProperty{QStringLiteral("RunCode"), QString()});
  return list;
}

// Calling setValue here would derive the glyph from ctlStyle_, which may not have been read yet,
// and would raise an error for a value without a glyph.
void SCheckBox::readStoredProperty(const QString &name, const QVariant &value) {
  // The stored glyph and value come back as they were kept.
  if (name == QLatin1String("Value"))
    value_ = value.toString();
  else if (name == QLatin1String("Text"))
    text_ = value.toString();
  else
    Element::readStoredProperty(name, value);
}

void SCheckBox::layOut() {
  // A border of 1 leaves two pixels per side for the two frame lines: an element of 100 by 30 gets
  // a surface of 96 by 26. Without a border the surface fills the element, and qMax stops tiny
  // sizes from going negative.
  const int inset = 2 * BorderStyle();
  surface_.setGeometry(inset, inset, qMax(0, width() - 2 * inset), qMax(0, height() - 2 * inset));
  update();
  surface_.update();
}

void SCheckBox::paintSurface(QPainter &painter) {
  if (BackStyle() != 0)
    painter.fillRect(surface_.rect(), colorFromWin(BackColor()));
  painter.setPen(inkColor());
  painter.setFont(font());
  // Right and bottom are taken from the element's size, as the glyph has
  // always been centred.
  painter.drawText(QRect(2, 2, width() - 5, height() - 5), Qt::AlignCenter, text_);
}

// The value changes before the events are raised, so their handlers already see the new one. The
// order is Click, CtlClick, Change, after the mouse-up event.
void SCheckBox::clicked() {
  if (!inputAllowed())
    return;
  setValue(checkNextValue(ctlStyle_, value_));
  raiseEvent(&SCheckBox::Click, "Click");
  raiseEvent(&SCheckBox::CtlClick, "CtlClick");
  raiseEvent(&SCheckBox::Change, "Change");
}

} // namespace tq

#pragma once

#include "elements/amount_date/value_element.h"

namespace tq {

// The check mark (kind "检查框"): one glyph chosen by the value, such as a
// tick on a pre-printed square. In fill-in mode a click steps the value
// through the glyphs of its glyph string.
class SCheckBox : public CellElement {
  Q_OBJECT
  Q_PROPERTY(QString CtlStyle READ CtlStyle WRITE setCtlStyle)
  Q_PROPERTY(QString GroupString READ GroupString WRITE setGroupString)

public:
  explicit SCheckBox(QWidget *parent = nullptr);

  void setValue(const QString &v) override;
  QString CtlStyle() const { return ctlStyle_; }
  void setCtlStyle(const QString &v) { setMember(ctlStyle_, v, "CtlStyle"); }
  QString GroupString() const { return groupString_; }
  void setGroupString(const QString &v) { setMember(groupString_, v, "GroupString"); }

  QList<PersistedProperty> persistedProperties() const override;

signals:
  void CtlClick();

protected:
  void layOut() override;
  void paintSurface(QPainter &painter) override;
  void readStoredProperty(const QString &name, const QVariant &value) override;

private:
  void clicked();

  bool pressed_ = false;
  QString ctlStyle_ = QStringLiteral("空√");
  QString groupString_;
};

} // namespace tq

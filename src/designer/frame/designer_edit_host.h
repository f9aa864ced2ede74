/*
 * Adapts the designer window to the interface that property editing calls, so that code needs no
 * knowledge of the window class. It keeps no state but the window reference.
 */
#pragma once

#include "designer/property_grid/property_edit.h"

namespace tq::designer {

class FrmBill_Designer;

// The designer window as the property editing sees it.
class DesignerEditHost : public PropertyEditHost {
public:
  explicit DesignerEditHost(FrmBill_Designer &w) : w_(w) {}

  QWidget *currentElement() const override;
  QString currentName() const override;
  void markModified() override;
  QSize canvasPixels() const override;
  CtlInfo *record(const QString &controlName) override;
  void drawSelFrames() override;
  void replaceRenamedControl(const QString &oldName, const QString &newName, int row) override;
  QString templateName() const override;
  void hideNudgePanel() override;
  std::optional<QString> editScript(const QString &caption, const QString &text) override;

private:
  // Not owned: the window has to outlive this host.
  FrmBill_Designer &w_;
};

} // namespace tq::designer

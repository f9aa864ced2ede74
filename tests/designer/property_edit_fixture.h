/*
 * Lets a test drive the designer as a user does and then look at the result in three places. put()
 * stores an element and select() makes it current through the element combo box; edit() and
 * press() then go through the grid model, so its usual handlers run. cell() reads the designer's
 * open recordset, ctl() the widget on the page and stored() the database, which tells an edit
 * still in memory from a saved one. select() has to come before the item helpers, which work on
 * the grid of the current element.
 */
#pragma once
// The designer open on a blank template, with helpers to select an element
// and edit its property items as the grid would.
#include "data/opener.h"
#include "designer/frame/element_records.h"
#include "designer/frame/frm_bill_designer.h"
#include "designer/property_grid/property_edit.h"
#include "designer_fixture.h"
#include "elements/text/combo_box.h"
#include "platform/controls/page_canvas.h"
#include "platform/controls/property_grid.h"
#include "platform/db/recordset.h"

namespace tq::designer {

inline const QString T = QStringLiteral("支票");

// Answers the code editor as a user would, without a window.
class FakeOpener : public data::Opener {
public:
  QList<data::OpenRequest> requests;
  // Unset means the user cancelled: DialogResult is false and the text empty. An empty string that
  // is set still counts as confirmed.
  std::optional<QString> answer;

protected:
  data::OpenAnswer openWindow(const data::OpenRequest &r) override {
    requests << r;
    return QVariant(QVariantMap{{QStringLiteral("DialogResult"), answer.has_value()},
                                {QStringLiteral("ResultDlg"), answer.value_or(QString())}});
  }
};

class PropertyEditFixture : public test::OpenDesignerFixture {
protected:
  void SetUp() override {
    OpenDesignerFixture::SetUp();
    addBlankTemplate(T, 100, 60, 100);
  }
  // Adds an element row with the kind's usual settings, changed by `adjust`.
  qint64 put(const QString &name, const QString &kind, QRect g = QRect(20, 20, 120, 30),
             const std::function<void(data::TemplateElement &)> &adjust = {}) {
    data::TemplateElement e = element(T, name, kind, g.x(), g.y(), g.width(), g.height());
    if (adjust)
      adjust(e);
    return add(e);
  }
  void select(const QString &name) {
    designer->comboBox1()->setListIndex(designer->comboBox1()->FindItem(0, name, true));
    // A failed ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_EQ(grid().item(1, 1)->value.toString(), name);
  }
  PropertyGridModel &grid() { return designer->propertyGrid1()->model(); }
  PropItem *item(const QString &caption) {
    PropItem *i = grid().findItem(caption);
    EXPECT_NE(i, nullptr) << caption.toStdString();
    return i;
  }
  PropItem *sub(const QString &parent, const QString &caption) {
    PropItem *p = item(parent);
    return p ? p->findChild(caption) : nullptr;
  }
  void edit(PropItem *i, const QVariant &v) {
    ASSERT_NE(i, nullptr);
    grid().commitValue(i, v);
  }
  void edit(const QString &caption, const QVariant &v) { edit(item(caption), v); }
  void press(const QString &caption) { grid().clickButton(item(caption), 1); }
  // Gives -1 when the item or its button is missing, so a comparison fails without a crash.
  int checkValueOf(const QString &caption) {
    const PropButton *b = item(caption) ? item(caption)->button(1) : nullptr;
    return b ? b->iconIndex : -1;
  }
  // A null value means that no element row is current.
  QVariant cell(const QString &column) {
    const int row = designer->propertyEdit().elementRow();
    return row < 0 ? QVariant() : designer->RsCtl.value(row, designer->RsCtl.fieldIndex(column));
  }
  QWidget *ctl(const QString &name) { return designer->control(name + QStringLiteral("_Name")); }
  QVariant stored(const QString &name, const QString &column) {
    return db().scalar(QStringLiteral("SELECT \"%1\" FROM 模板明细表 WHERE 控件名称 = ?").arg(column),
                       {name});
  }
};

} // namespace tq::designer

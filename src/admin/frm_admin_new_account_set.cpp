/*
 * Lets the user name a new account set, choose its first period and tick which data of the open
 * set to copy, then has NewAccountSet create the file. The logic object is built first, on the
 * session's database, because the tree view is made from the tree it owns. A session must
 * therefore be open before the dialog is constructed. After OK the caller reads ResultDlg, and
 * newPath only if that is true.
 */
#include "admin/frm_admin_new_account_set.h"

#include "admin/tick_tree_view.h"
#include "data/session.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/text/stextbox.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq::admin {

FrmAdmin_NewAccountSet::FrmAdmin_NewAccountSet(QWidget *parent)
    : QDialog(parent), logic_(data::Session::current().db()) {
  setWindowTitle(QStringLiteral("新建账套"));
  SetFormIcon(this);
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  companyName_ = new STextBox(this);
  companyName_->setStatus(1);
  companyName_->setMinimumSize(200, 22);
  period_ = new SDateBox(this);
  period_->setStatus(1);
  period_->setFixedSize(120, 22);
  period_->setDateStyle(20);
  period_->setLabelWidth(0); // the characters side by side
  // Opaque white as an edit box, not the dialog's face a disabled box shows.
  period_->setBackStyle(1);
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  companyName_->setElementFont(font);
  period_->setElementFont(font);
  period_->setFormatStr(QStringLiteral("yyyy年MM月"));
  // A fixed first choice, not this month.
  period_->setValue(QStringLiteral("2017-03-01"));
  form->addRow(QStringLiteral("单位名称："), companyName_);
  form->addRow(QStringLiteral("启用期间："), period_);
  layout->addLayout(form);
  auto *group = new QGroupBox(QStringLiteral("复制当前账套数据"), this);
  auto *groupLayout = new QVBoxLayout(group);
  view_ = new TickTreeView(logic_.tree(), 18, group);
  // The first node starts open, so the choices under it are visible at once.
  view_->itemOf(0)->setExpanded(true);
  groupLayout->addWidget(view_);
  layout->addWidget(group, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *ok = new QPushButton(QStringLiteral("确  定"), this);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &FrmAdmin_NewAccountSet::BtnOK_Click);
  // Closing by other means, such as Escape, needs no such step, since the result starts as false.
  connect(cancel, &QPushButton::clicked, this, [this] {
    result_ = false;
    reject();
  });
  resize(340, 440);
}

QString FrmAdmin_NewAccountSet::startPeriodText() const {
  // This is the displayed text, not a date value, and create receives it in that form. A change to
  // the format string above therefore also changes what the logic gets.
  return period_->Text();
}

void FrmAdmin_NewAccountSet::BtnOK_Click() {
  if (companyName_->Text().isEmpty()) {
    ui::warn(QStringLiteral("单位名称不能为空！"));
    return;
  }
  if (startPeriodText().isEmpty()) {
    ui::warn(QStringLiteral("启用期间不能为空！"));
    return;
  }
  // The file is asked for only after both fields are filled, so a refusal does not cost the user a
  // chosen path.
  const QString path = UiService::instance().saveFilePath(
      QStringLiteral("新建账套"), QStringLiteral("Quorvex2017账套文件(*.P17)|*.P17"), QString());
  if (path.isEmpty())
    return;
  QString error;
  // No ticks are passed: create works on the same logic object whose tree the view was given.
  if (!logic_.create(path, companyName_->Text(), startPeriodText(), Settings::current().accountSetPassword,
                     &error)) {
    ui::error(error);
    return;
  }
  // Reached only after a successful creation; on failure the dialog stays open with its entries,
  // and neither the path nor the result is touched.
  newPath_ = path;
  result_ = true;
  accept();
}

} // namespace tq::admin

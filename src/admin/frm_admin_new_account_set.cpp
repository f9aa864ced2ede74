#include "admin/frm_admin_new_account_set.h"

#include "admin/tick_tree_view.h"
#include "data/session.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq::admin {

FrmAdmin_NewAccountSet::FrmAdmin_NewAccountSet(QWidget *parent)
    : QDialog(parent), logic_(data::Session::current().db()) {
  setWindowTitle(QStringLiteral("新建账套"));
  SetFormIcon(this);
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  companyName_ = new QLineEdit(this);
  period_ = new QDateEdit(QDate(2017, 3, 1), this);
  period_->setDisplayFormat(QStringLiteral("yyyy年MM月"));
  period_->setCalendarPopup(true);
  form->addRow(QStringLiteral("单位名称："), companyName_);
  form->addRow(QStringLiteral("启用期间："), period_);
  layout->addLayout(form);
  auto *group = new QGroupBox(QStringLiteral("复制当前账套数据"), this);
  auto *groupLayout = new QVBoxLayout(group);
  view_ = new TickTreeView(logic_.tree(), 18, group);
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
  connect(cancel, &QPushButton::clicked, this, [this] {
    result_ = false;
    reject();
  });
  resize(340, 440);
}

QString FrmAdmin_NewAccountSet::startPeriodText() const {
  return period_->date().isValid() ? period_->date().toString(QStringLiteral("yyyy年MM月")) : QString();
}

void FrmAdmin_NewAccountSet::BtnOK_Click() {
  if (companyName_->text().isEmpty()) {
    ui::warn(QStringLiteral("单位名称不能为空！"));
    return;
  }
  if (startPeriodText().isEmpty()) {
    ui::warn(QStringLiteral("启用期间不能为空！"));
    return;
  }
  QString path = UiService::instance().saveFileName(
      QStringLiteral("新建账套"), QStringLiteral("Quorvex2017账套文件(*.P17)|*.P17"), QString());
  if (path.isEmpty())
    return;
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".P17");
  QString error;
  if (!logic_.create(path, companyName_->text(), startPeriodText(), Settings::current().accountSetPassword,
                     &error)) {
    ui::error(error);
    return;
  }
  newPath_ = path;
  result_ = true;
  accept();
}

} // namespace tq::admin

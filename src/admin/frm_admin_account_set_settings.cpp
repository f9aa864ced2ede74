/*
 * Builds the settings dialog in code, fills it from the stored settings and writes them back on
 * OK. The constructor creates the widgets, connects the buttons and only then loads the row, so a
 * failed load still leaves a dialog that can be cancelled. On OK the fields are gathered into a
 * fresh AccountSetSettings, which first judges them and then saves them. The session's company
 * name follows only after the database has taken the new one.
 */
#include "admin/frm_admin_account_set_settings.h"

#include "data/session.h"
#include "platform/controls/number_spin_box.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tq::admin {

FrmAdmin_AccountSetSettings::FrmAdmin_AccountSetSettings(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("账套设置"));
  SetFormIcon(this);
  auto *layout = new QVBoxLayout(this);

  // The widgets get a parent when made, so Qt deletes them with the dialog; the plain layouts get
  // their owner when they are added to another layout.
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("单位名称："), this));
  companyName_ = new QLineEdit(this);
  nameRow->addWidget(companyName_, 1);
  layout->addLayout(nameRow);

  auto *printing = new QGroupBox(QStringLiteral("票据打印参数"), this);
  auto *printingLayout = new QHBoxLayout(printing);
  prtSaveNote_ = new QCheckBox(QStringLiteral("打印后自动保存票据"), printing);
  allowMin_ = new QCheckBox(QStringLiteral("允许最小化到任务栏"), printing);
  printingLayout->addWidget(prtSaveNote_);
  printingLayout->addWidget(allowMin_);
  layout->addWidget(printing);

  auto *cashier = new QGroupBox(QStringLiteral("出纳管理参数"), this);
  auto *cashierLayout = new QHBoxLayout(cashier);
  endBackUp_ = new QCheckBox(QStringLiteral("结账前备份"), cashier);
  lblFirst_ = new QLabel(cashier);
  lblNow_ = new QLabel(cashier);
  // QLabel otherwise guesses whether its text is rich text; plain format shows the stored periods
  // exactly as they are.
  lblFirst_->setTextFormat(Qt::PlainText);
  lblNow_->setTextFormat(Qt::PlainText);
  cashierLayout->addWidget(endBackUp_);
  cashierLayout->addWidget(new QLabel(QStringLiteral("启用期间："), cashier));
  cashierLayout->addWidget(lblFirst_);
  cashierLayout->addWidget(new QLabel(QStringLiteral("当前期间："), cashier));
  cashierLayout->addWidget(lblNow_);
  cashierLayout->addStretch();
  layout->addWidget(cashier);

  auto *backup = new QGroupBox(QStringLiteral("备份参数"), this);
  auto *backupLayout = new QGridLayout(backup);
  exitBackUp_ = new QCheckBox(QStringLiteral("退出提醒备份"), backup);
  // Spans both grid columns, so the long tick text does not widen the label column below it.
  backupLayout->addWidget(exitBackUp_, 0, 0, 1, 2);
  backupLayout->addWidget(new QLabel(QStringLiteral("备份计划间隔："), backup), 1, 0);
  auto *days = new QHBoxLayout;
  days->addWidget(new QLabel(QStringLiteral("每隔"), backup));
  // "400" typed stays 400, refused with a word on OK, never cut to 40.
  dayEdit_ = new NumberSpinBox(1, 365, backup);
  days->addWidget(dayEdit_);
  days->addWidget(new QLabel(QStringLiteral("天"), backup));
  days->addStretch();
  backupLayout->addLayout(days, 1, 1);
  backupLayout->addWidget(new QLabel(QStringLiteral("备 份 路 径 ："), backup), 2, 0);
  auto *pathRow = new QHBoxLayout;
  backPath_ = new QLineEdit(backup);
  btnPath_ = new QPushButton(QStringLiteral("..."), backup);
  btnPath_->setFixedWidth(30);
  pathRow->addWidget(backPath_, 1);
  pathRow->addWidget(btnPath_);
  backupLayout->addLayout(pathRow, 2, 1);
  layout->addWidget(backup);

  auto *buttons = new QDialogButtonBox(this);
  auto *ok = buttons->addButton(QStringLiteral("确  定"), QDialogButtonBox::AcceptRole);
  auto *cancel = buttons->addButton(QStringLiteral("取  消"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, this, &FrmAdmin_AccountSetSettings::BtnOK_Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnPath_, &QPushButton::clicked, this, &FrmAdmin_AccountSetSettings::BtnPath_Click);
  // The width is fixed at 440, while the height is taken from the finished layout; this has to
  // come after the last widget is added.
  resize(440, sizeHint().height());

  AccountSetSettings s;
  QString error;
  if (!s.load(data::Session::current().db(), &error)) {
    ui::error(error);
    // The reason has been told; returning here keeps the empty struct from being shown as if it
    // were stored data.
    return;
  }
  companyName_->setText(s.company);
  prtSaveNote_->setChecked(s.printSaves);
  allowMin_->setChecked(s.allowMinimise);
  endBackUp_->setChecked(s.backupBeforeClosing);
  lblFirst_->setText(s.startPeriod);
  lblNow_->setText(s.currentPeriod);
  exitBackUp_->setChecked(s.remindOnExit);
  // A stored value out of range shows the nearest day the field takes.
  dayEdit_->setValue(std::clamp(s.backupDays.trimmed().toInt(), 1, 365));
  backPath_->setText(s.backupFolder);
}

void FrmAdmin_AccountSetSettings::BtnPath_Click() {
  const QString folder = UiService::instance().chooseFolder(QStringLiteral("备份路径"), backPath_->text());
  // An empty answer means the choice was cancelled, and the path already in the box stays. A
  // chosen folder goes only into the box and is stored by OK.
  if (!folder.isEmpty())
    backPath_->setText(folder);
}

void FrmAdmin_AccountSetSettings::BtnOK_Click() {
  // The two periods are left empty here, which does no harm because save does not write them.
  AccountSetSettings s;
  s.company = companyName_->text();
  s.printSaves = prtSaveNote_->isChecked();
  s.allowMinimise = allowMin_->isChecked();
  s.backupBeforeClosing = endBackUp_->isChecked();
  s.remindOnExit = exitBackUp_->isChecked();
  // The text is taken, not the spin box's value, so that refusal judges what was actually typed.
  s.backupDays = dayEdit_->text();
  s.backupFolder = backPath_->text();
  // Both this refusal and a failed save return without closing, so the entries remain for
  // correction.
  if (const QString refusal = s.refusal(); !refusal.isEmpty()) {
    ui::warn(refusal);
    return;
  }
  data::Session &session = data::Session::current();
  QString error;
  if (!s.save(session.db(), &error)) {
    ui::error(QStringLiteral("无法保存账套设置：") + error);
    return;
  }
  // Set after the save, so the name shown by the session cannot run ahead of the one stored.
  session.setCompany(s.company);
  accept();
}

} // namespace tq::admin

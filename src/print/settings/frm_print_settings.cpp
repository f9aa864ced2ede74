/*
 * Lays out the page setup dialog for one template and keeps its controls in step with a
 * PrintSettings, which holds the values and the rules. User actions go to settings_, and the
 * window is then refreshed with showAll() where other values may have changed, or with
 * showStates() where only enabled states can have. Printer names are loaded while the window is
 * built, the values at the first showing through activate(). Callers read the outcome from
 * settings_.DialogResult, not from what exec() returns.
 */
#include "print/settings/frm_print_settings.h"

#include "platform/controls/number_spin_box.h"
#include "platform/ui/window_routines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tq {

namespace {

QToolButton *arrow(Qt::ArrowType type, const QString &name, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setArrowType(type);
  b->setObjectName(name);
  return b;
}

// Sets no validator, so any text can be typed; PrintSettings checks that it is a number when it
// steps the value or saves it.
QLineEdit *numberBox(const QString &name, QWidget *parent) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(80);
  return e;
}

} // namespace

FrmPrintSettings::FrmPrintSettings(db::Database &db, CurrentPrinter &printer, const QString &caption,
                                   QWidget *parent)
    : QDialog(parent), settings_(db, printer) {
  // Must come before build(), which uses the caption as the window title.
  settings_.Caption = caption;
  build();
}

// Without arguments settings_ works on the current session's database and the shared current
// printer.
FrmPrintSettings::FrmPrintSettings(const QString &caption, QWidget *parent) : QDialog(parent) {
  settings_.Caption = caption;
  build();
}

// TemplateName stays unset here, so the template's name is cut out of the caption. Activate()
// clears DialogResult and a successful ok() sets it, so closing the window in another way gives
// false.
bool FrmPrintSettings::run(const QString &caption, QWidget *parent) {
  FrmPrintSettings dialog(caption, parent);
  dialog.exec();
  return dialog.settings().DialogResult;
}

bool FrmPrintSettings::run(const QString &templateName, const QString &caption, QWidget *parent) {
  FrmPrintSettings dialog(caption, parent);
  // Setting the name after construction is early enough: the template is looked up in Activate(),
  // which runs when exec() shows the dialog, not in build().
  dialog.settings().TemplateName = templateName;
  dialog.exec();
  return dialog.settings().DialogResult;
}

void FrmPrintSettings::build() {
  setObjectName(QStringLiteral("Frm票据打印_打印设置"));
  setWindowTitle(settings_.Caption);
  SetFormIcon(this);
  // Must run before printer_ is filled below. The combo then has the order of settings_.printers,
  // so an index in one is an index in the other.
  settings_.Load();

  auto *printerGroup = new QGroupBox(QStringLiteral("打印机"), this);
  printerGroup->setObjectName(QStringLiteral("GroupBox4"));
  auto *pg = new QGridLayout(printerGroup);
  printer_ = new QComboBox(printerGroup);
  printer_->setObjectName(QStringLiteral("CmbPrinter"));
  printer_->addItems(settings_.printers);
  printer_->setMinimumWidth(260);
  // Gets no items here, because the papers depend on the printer; showAll() fills it.
  paper_ = new QComboBox(printerGroup);
  paper_->setObjectName(QStringLiteral("CmbPaper"));
  direction_ = new QComboBox(printerGroup);
  direction_->setObjectName(QStringLiteral("CmbPath"));
  direction_->addItems(PrintSettings::kDirections);
  position_ = new QComboBox(printerGroup);
  position_->setObjectName(QStringLiteral("CmbPlace"));
  position_->addItems(PrintSettings::kPositions);
  positionLabel_ = new QLabel(QStringLiteral("进纸位置："), printerGroup);
  positionLabel_->setObjectName(QStringLiteral("Label8"));
  // A count typed out of range ("-3") is refused with a word on 打印.
  copies_ = new NumberSpinBox(1, 9999, printerGroup);
  copies_->setObjectName(QStringLiteral("TxtCopy"));
  pg->addWidget(new QLabel(QStringLiteral("打 印 机："), printerGroup), 0, 0);
  pg->addWidget(printer_, 0, 1, 1, 3);
  pg->addWidget(new QLabel(QStringLiteral("纸张类型："), printerGroup), 1, 0);
  pg->addWidget(paper_, 1, 1, 1, 3);
  pg->addWidget(new QLabel(QStringLiteral("进纸方向："), printerGroup), 2, 0);
  pg->addWidget(direction_, 2, 1);
  pg->addWidget(positionLabel_, 2, 2);
  pg->addWidget(position_, 2, 3);
  pg->addWidget(new QLabel(QStringLiteral("份数："), printerGroup), 3, 0);
  pg->addWidget(copies_, 3, 1);

  auto *offsetGroup = new QGroupBox(QStringLiteral("整体打印偏移(仅适应当前票据，单位毫米)"), this);
  offsetGroup->setObjectName(QStringLiteral("GroupBox3"));
  auto *og = new QGridLayout(offsetGroup);
  moveRight_ = numberBox(QStringLiteral("MoveRight"), offsetGroup);
  moveDown_ = numberBox(QStringLiteral("MoveDown"), offsetGroup);
  QToolButton *btnLeft = arrow(Qt::LeftArrow, QStringLiteral("BtnLeft"), offsetGroup);
  QToolButton *btnRight = arrow(Qt::RightArrow, QStringLiteral("BtnRight"), offsetGroup);
  QToolButton *btnUp = arrow(Qt::UpArrow, QStringLiteral("BtnUp"), offsetGroup);
  QToolButton *btnDown = arrow(Qt::DownArrow, QStringLiteral("BtnDown"), offsetGroup);
  og->addWidget(new QLabel(QStringLiteral("向右调整："), offsetGroup), 0, 0);
  og->addWidget(moveRight_, 0, 1);
  og->addWidget(btnLeft, 0, 2);
  og->addWidget(btnRight, 0, 3);
  og->addWidget(new QLabel(QStringLiteral("向下调整："), offsetGroup), 1, 0);
  og->addWidget(moveDown_, 1, 1);
  og->addWidget(btnUp, 1, 2);
  og->addWidget(btnDown, 1, 3);
  og->setColumnStretch(4, 1);

  calibration_ =
      new QGroupBox(QStringLiteral("物理边距(适应所有票据，调整档板后需重新校准，单位毫米)"), this);
  calibration_->setObjectName(QStringLiteral("GroupBox5"));
  auto *cg = new QGridLayout(calibration_);
  baffle_ = new QComboBox(calibration_);
  baffle_->setObjectName(QStringLiteral("CmbButtfe"));
  baffle_->addItems(PrintSettings::kBaffles);
  top_ = numberBox(QStringLiteral("TxtTop"), calibration_);
  left_ = numberBox(QStringLiteral("TxtLeft"), calibration_);
  topLabel_ = new QLabel(QStringLiteral("顶 边 距："), calibration_);
  topLabel_->setObjectName(QStringLiteral("LabelTop"));
  leftLabel_ = new QLabel(QStringLiteral("左 边 距："), calibration_);
  leftLabel_->setObjectName(QStringLiteral("LabelLeft"));
  lock_ = new QCheckBox(calibration_);
  lock_->setObjectName(QStringLiteral("SCheckBox_Adjust"));
  adjust_ = new QPushButton(QStringLiteral("打印校准"), calibration_);
  adjust_->setObjectName(QStringLiteral("BtnAdjust"));
  cg->addWidget(new QLabel(QStringLiteral("档板位置："), calibration_), 0, 0);
  cg->addWidget(baffle_, 0, 1);
  cg->addWidget(lock_, 0, 2);
  cg->addWidget(adjust_, 0, 3);
  cg->addWidget(topLabel_, 1, 0);
  cg->addWidget(top_, 1, 1);
  cg->addWidget(leftLabel_, 1, 2);
  cg->addWidget(left_, 1, 3);

  ok_ = new QPushButton(QStringLiteral("打印"), this);
  ok_->setObjectName(QStringLiteral("BtnOK"));
  ok_->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  apply_ = new QPushButton(QStringLiteral("应用"), this);
  apply_->setObjectName(QStringLiteral("BtnApply"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  buttons->addWidget(apply_);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(printerGroup);
  layout->addWidget(offsetGroup);
  layout->addWidget(calibration_);
  layout->addLayout(buttons);
  setSizeGripEnabled(false);

  // The combos use activated, which is emitted for a user's choice and not for setCurrentIndex(),
  // so showing values does not count as picking them. A new printer brings its own papers,
  // direction, margins and copies, hence showAll().
  connect(printer_, &QComboBox::activated, this, [this](int i) {
    settings_.pickPrinter(i);
    showAll();
  });
  connect(paper_, &QComboBox::activated, this, [this](int i) {
    settings_.pickPaper(i);
    showStates();
  });
  // Hands on the text and not the index, since PrintSettings keeps direction, position and baffle
  // by their texts.
  connect(direction_, &QComboBox::activated, this, [this](int i) {
    settings_.pickDirection(direction_->itemText(i));
    showStates();
  });
  connect(position_, &QComboBox::activated, this, [this](int i) {
    settings_.pickPosition(position_->itemText(i));
    showStates();
  });
  connect(baffle_, &QComboBox::activated, this, [this](int i) {
    settings_.pickBaffle(baffle_->itemText(i));
    showStates();
  });
  // Passes the text rather than the value, so that a count out of range reaches the check in
  // apply(). No refresh follows, as copies change no enabled state.
  connect(copies_, &QSpinBox::textChanged, this,
          [this](const QString &text) { settings_.editBox(PrintSettings::Box::Copies, text); });
  // Follows with showStates() and not showAll(), which would set the field's text again under the
  // user's cursor.
  const auto edits = [this](QLineEdit *edit, PrintSettings::Box box) {
    connect(edit, &QLineEdit::textEdited, this, [this, box](const QString &text) {
      settings_.editBox(box, text);
      showStates();
    });
  };
  edits(moveRight_, PrintSettings::Box::MoveRight);
  edits(moveDown_, PrintSettings::Box::MoveDown);
  edits(top_, PrintSettings::Box::Top);
  edits(left_, PrintSettings::Box::Left);
  // The step changes the stored text, so showAll() is needed to bring it into the field. Left and
  // up are negative steps of the same two values: 3 in MoveRight becomes 2 after one click on
  // left.
  const auto step = [this](QToolButton *button, bool right, int mm) {
    connect(button, &QToolButton::clicked, this, [this, right, mm] {
      right ? settings_.stepMoveRight(mm) : settings_.stepMoveDown(mm);
      showAll();
    });
  };
  step(btnRight, true, 1);
  step(btnLeft, true, -1);
  step(btnDown, false, 1);
  step(btnUp, false, -1);
  // The click has already toggled the box itself; pressLock() toggles lockTicked along with it,
  // and showStates() then opens or closes the margin fields.
  connect(lock_, &QCheckBox::clicked, this, [this] {
    settings_.pressLock();
    showStates();
  });
  connect(adjust_, &QPushButton::clicked, this, [this] { settings_.printCalibration(); });
  // A successful save clears applyEnabled and the button goes grey; after a failed one it stays
  // usable.
  connect(apply_, &QPushButton::clicked, this, [this] {
    settings_.apply();
    showStates();
  });
  // Saving comes first: when a value is refused or the save fails, the dialog stays open for a
  // correction.
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (settings_.ok())
      accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    settings_.cancel();
    reject();
  });
  showStates();
  // Loading may have shown a message box while the window had no layout yet,
  // which leaves it at the bare default size when it is shown.
  adjustSize();
}

void FrmPrintSettings::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Only the first showing loads the values. Showing the window again after hiding it keeps what
  // was typed; a caller who wants fresh values calls activate().
  if (!activated_) {
    activated_ = true;
    activate();
  }
}

void FrmPrintSettings::activate() {
  // Set here as well, so that a caller who activates the dialog before showing it does not have
  // the values loaded a second time.
  activated_ = true;
  settings_.Activate();
  showAll();
}

void FrmPrintSettings::showAll() {
  {
    // Keeps the refresh from acting as user input. Without the blocker on copies_, setValue()
    // would emit textChanged and put the shown count into settings_.copies.
    const QSignalBlocker b1(printer_), b2(paper_), b3(direction_), b4(position_), b5(copies_), b6(baffle_);
    printer_->setCurrentIndex(settings_.printer);
    // Rebuilt each time, in the order of settings_.papers, because pickPaper() takes the combo
    // index as an index into that list.
    paper_->clear();
    for (const PrintSettings::Paper &p : settings_.papers)
      paper_->addItem(p.name, p.number);
    // With -1 nothing is selected, and the combo then shows its placeholder text.
    paper_->setCurrentIndex(settings_.paper);
    if (settings_.paper < 0)
      paper_->setPlaceholderText(settings_.paperText); // a paper the printer does not offer
    // A text missing from the list gives -1, which leaves the combo without a selection. The same
    // holds for position and baffle: a stored baffle of 12 is none of the choices and shows empty.
    direction_->setCurrentIndex(int(PrintSettings::kDirections.indexOf(settings_.direction)));
    position_->setCurrentIndex(int(PrintSettings::kPositions.indexOf(settings_.position)));
    copies_->setValue(std::clamp(settings_.copies.toInt(), 1, 9999)); // a stored count shows in range
    baffle_->setCurrentIndex(int(PrintSettings::kBaffles.indexOf(settings_.baffle)));
    // The line edits need no blocker: their handlers listen to textEdited, which setText() does
    // not emit. Likewise lock_ listens to clicked, which setChecked() does not emit.
    moveRight_->setText(settings_.moveRight);
    moveDown_->setText(settings_.moveDown);
    top_->setText(settings_.top);
    left_->setText(settings_.left);
    lock_->setChecked(settings_.lockTicked);
  }
  showStates();
}

void FrmPrintSettings::showStates() {
  // The index is negative when no printer is installed; there is then nothing to save to or print
  // on, and both buttons are off.
  const bool any = settings_.printer >= 0;
  // Disabling the group also disables the controls inside it, whatever their own state, so the
  // margins can be edited only when the group is enabled and the lock is open.
  calibration_->setEnabled(settings_.calibrationGroupEnabled);
  position_->setEnabled(settings_.positionEnabled);
  positionLabel_->setEnabled(settings_.positionEnabled);
  for (QWidget *w : std::initializer_list<QWidget *>{adjust_, top_, left_, topLabel_, leftLabel_})
    w->setEnabled(settings_.calibrationUnlocked);
  apply_->setEnabled(settings_.applyEnabled && any);
  ok_->setEnabled(any);
}

} // namespace tq

/*
 * Runs the window around a PrintOffset: fields, arrow buttons and timer live here, the numbers and
 * their checks in offset_. Holding an arrow keeps the timer going, and at each timeout the field
 * texts are copied into offset_, one is nudged and both are written back. Typed text otherwise
 * reaches offset_ only on OK, so between those moments the fields are ahead of it.
 */
#include "print/settings/frm_print_offset.h"

#include "platform/ui/ok_cancel_row.h"
#include "platform/ui/window_routines.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

FrmPrintOffset::FrmPrintOffset(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Frm票据打印_预览移动"));
  setWindowTitle(QStringLiteral("打印偏移"));
  SetFormIcon(this);

  auto *group = new QGroupBox(QStringLiteral("打印属性(毫米)"), this);
  group->setObjectName(QStringLiteral("GroupBox3"));
  auto *g = new QGridLayout(group);
  top_ = new QLineEdit(group);
  top_->setObjectName(QStringLiteral("TopEdit"));
  left_ = new QLineEdit(group);
  left_->setObjectName(QStringLiteral("LeftEdit"));
  for (QLineEdit *e : {top_, left_}) {
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(90);
  }
  g->addWidget(new QLabel(QStringLiteral("打印顶边距："), group), 0, 0);
  g->addWidget(top_, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("打印左边距："), group), 1, 0);
  g->addWidget(left_, 1, 1);

  // Up, right, down, left: indexes 0 to 3, in a cross.
  timer_ = new QTimer(this);
  timer_->setInterval(PrintOffset::kTickMs);
  auto *cross = new QGridLayout;
  const Qt::ArrowType arrows[] = {Qt::UpArrow, Qt::RightArrow, Qt::DownArrow, Qt::LeftArrow};
  // Each cell is x then y, and addWidget() below swaps them into row and column: the right arrow,
  // index 1, is {2, 1} and lands in row 1, column 2.
  const QPoint cells[] = {{1, 0}, {2, 1}, {1, 2}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    auto *b = new QToolButton(group);
    b->setObjectName(QStringLiteral("Move1_%1").arg(i));
    b->setArrowType(arrows[i]);
    cross->addWidget(b, cells[i].y(), cells[i].x());
    connect(b, &QToolButton::pressed, this, [this, i] {
      // An arrow pressed while another nudge runs is ignored, so the first direction stays. The
      // first nudge comes one timer interval after the press.
      if (!offset_.running()) {
        offset_.press(i);
        timer_->start();
      }
    });
    connect(b, &QToolButton::released, this, [this] {
      if (timer_->isActive()) {
        timer_->stop();
        offset_.release();
      }
    });
  }
  g->addLayout(cross, 0, 2, 2, 1);
  connect(timer_, &QTimer::timeout, this, &FrmPrintOffset::tick);

  const OkCancelRow row = okCancelRow();
  QPushButton *ok = row.ok;
  ok->setDefault(true);
  QPushButton *cancel = row.cancel;
  QHBoxLayout *buttons = row.layout;
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] {
    offset_.topText = top_->text();
    offset_.leftText = left_->text();
    // On a refused text the dialog stays open with what was typed.
    if (offset_.ok())
      accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    offset_.cancel();
    reject();
  });
}

void FrmPrintOffset::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  activate();
}

void FrmPrintOffset::activate() {
  offset_.Activate();
  showTexts();
}

void FrmPrintOffset::tick() {
  // Reading the fields first makes the nudge start from text typed since the last tick.
  offset_.topText = top_->text();
  offset_.leftText = left_->text();
  offset_.tick();
  showTexts();
}

void FrmPrintOffset::showTexts() {
  top_->setText(offset_.topText);
  left_->setText(offset_.leftText);
}

} // namespace tq

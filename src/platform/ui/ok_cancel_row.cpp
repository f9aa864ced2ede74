/*
 * Builds the button row without a parent or connections: the caller adds the layout to its
 * dialog's layout, which gives the widgets their parent, and connects the clicks itself.
 */
#include "platform/ui/ok_cancel_row.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tq {

OkCancelRow okCancelRow(std::initializer_list<QWidget *> left) {
  OkCancelRow row;
  row.layout = new QHBoxLayout;
  for (QWidget *w : left)
    row.layout->addWidget(w);
  row.layout->addStretch();
  row.ok = new QPushButton(QStringLiteral("确  定"));
  row.ok->setObjectName(QStringLiteral("BtnOK"));
  row.cancel = new QPushButton(QStringLiteral("取  消"));
  row.cancel->setObjectName(QStringLiteral("BtnCancel"));
  row.layout->addWidget(row.ok);
  row.layout->addWidget(row.cancel);
  return row;
}

} // namespace tq

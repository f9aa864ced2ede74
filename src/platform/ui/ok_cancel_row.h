#pragma once

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tq {

// The 确定 / 取消 row at the foot of a dialog: the two buttons at the right,
// the widgets given first at the left.
struct OkCancelRow {
  QHBoxLayout *layout = nullptr;
  QPushButton *ok = nullptr;
  QPushButton *cancel = nullptr;
};
OkCancelRow okCancelRow(std::initializer_list<QWidget *> left = {});

} // namespace tq

// The grid element as a template and a bill fill it: column style, cell
// values and size from outside, then a redraw and the values read back.
// Input: one byte rows, one byte columns, column style, NUL, cell values.
#include "fuzz_support.h"

#include "elements/grid/sgrid.h"

#include <QWidget>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > 8192)
    return 0;
  const QStringList parts = tq::fuzz::partsOf(data + 2, size - 2, 2);
  QWidget canvas;
  auto *grid = new tq::SGrid(&canvas);
  grid->setRows(data[0] % 12);
  grid->setCols(data[1] % 12);
  grid->setColStyle(parts[0]);
  grid->setGridValue(parts[1]);
  grid->setGeometry(10, 10, 400, 120);
  canvas.resize(420, 140);
  grid->Refresh();
  const QString back = grid->GridValue();
  for (int r = 0; r <= grid->Rows(); ++r)
    for (int c = 0; c <= grid->Cols(); ++c)
      (void)grid->CellText(r, c);
  grid->setColStyle(QString());
  grid->setGridValue(back);
  grid->Refresh();
  return 0;
}

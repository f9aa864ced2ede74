/*
 * Picks the closing message of an import from its two row counts; negative counts act as zero.
 */
#include "data/import_outcome.h"

#include "platform/ui/ui_service.h"

namespace tq::data {

void tellImported(int taken, int refused) {
  if (taken <= 0)
    return;
  if (refused <= 0)
    ui::info(QStringLiteral("导入数据成功！"));
  else
    ui::warn(QStringLiteral("导入了%1行数据，另有%2行未能导入！").arg(taken).arg(refused));
}

} // namespace tq::data

/*
 * Splits a caption at its first hyphen; without one the whole caption is the kind.
 */
#include "dialogs/dialog_key.h"

namespace tq::dialogs {

DialogKey DialogKey::parse(const QString &caption) {
  DialogKey key;
  const qsizetype dash = caption.indexOf(QLatin1Char('-'));
  if (dash < 0) {
    key.kind = caption;
    return key;
  }
  key.hasDash = true;
  // In "资料表 - 客户" the hyphen is at 4, so kind is left(3) and name starts at 6.
  key.kind = caption.left(qMax<qsizetype>(0, dash - 1));
  key.name = caption.mid(dash + 2);
  return key;
}

} // namespace tq::dialogs

#pragma once

#include <QString>

namespace tq::dialogs {

// The key in a grid dialog's caption: kind, " - ", name. Only the first "-"
// separates them, so a name may hold a hyphen of its own.
struct DialogKey {
  QString kind;
  QString name;
  bool hasDash = false;

  static DialogKey parse(const QString &caption);
};

} // namespace tq::dialogs

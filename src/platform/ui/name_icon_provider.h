#pragma once

#include <QFileIconProvider>

namespace tq {

// Icons and type names for the file dialogs taken from the name alone. The
// stock provider reads a file to guess its type; opening and closing a data
// file the program holds would drop the SQLite locks of its connections.
class NameIconProvider : public QFileIconProvider {
public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo &info) const override;
  QString type(const QFileInfo &info) const override;
};

} // namespace tq

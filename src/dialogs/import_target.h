#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

namespace tq::dialogs {

// What the import dialog hands to a caller that writes the rows itself
// (the journal entry window): one row per sheet row, target column -> the
// sheet's text.
struct ImportRow {
  int sheetRow = 0; // the sheet row number, for the report
  QMap<QString, QString> values;
  QMap<QString, int> columns; // the sheet column (from 1) each value came from
};

// What an import did: one report line per sheet row, and whether it ran to
// its end.
struct ImportReport {
  QStringList lines;
  int added = 0;
  bool done = false;
};

// Handed to the import dialog in its "Import" argument: it writes the
// sheet's rows through this.
struct ImportSink {
  std::function<ImportReport(bool overwrite, const QList<ImportRow> &rows)> import;
};

} // namespace tq::dialogs

Q_DECLARE_METATYPE(tq::dialogs::ImportSink)

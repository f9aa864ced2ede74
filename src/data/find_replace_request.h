#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace tq::data {

// What a clerk asked for in the find and replace dialog (Frm公共_替换).
struct FindReplaceAnswer {
  QString findText;
  bool exact = false;
  QString replaceText;
  bool wholeColumn = false; // replace in the chosen column only
  QString column;
};

// Opens the find dialog, or with replace the replace dialog offering the
// given columns, through the opener; nothing when it was cancelled.
std::optional<FindReplaceAnswer> askFindReplace(QWidget *parent, bool replace,
                                                const QStringList &columns = {});

} // namespace tq::data

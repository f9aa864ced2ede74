/*
 * Asks for find or replace input by sending a request through the opener and unpacking the
 * returned variant map into a FindReplaceAnswer.
 */
#include "data/find_replace_request.h"

#include "data/opener.h"

#include <QVariantMap>

namespace tq::data {

std::optional<FindReplaceAnswer> askFindReplace(QWidget *parent, bool replace, const QStringList &columns) {
  OpenRequest r;
  r.kind = OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_替换");
  r.caption = replace ? QStringLiteral("替换") : QStringLiteral("查找");
  // The mode is the caption text itself, so rewording the caption also changes the mode.
  r.mode = r.caption;
  r.parent = parent;
  if (replace)
    r.arguments = {{QStringLiteral("Columns"), columns}};
  const OpenAnswer answer = Opener::instance().open(r);
  if (!answer)
    return std::nullopt;
  const QVariantMap m = answer->toMap();
  // A missing key reads as false, so an answer without DialogResult counts as cancelled.
  if (!m.value(QStringLiteral("DialogResult")).toBool())
    return std::nullopt;
  FindReplaceAnswer a;
  a.findText = m.value(QStringLiteral("FindTxt")).toString();
  a.exact = m.value(QStringLiteral("MatchStr")).toBool();
  a.replaceText = m.value(QStringLiteral("ReplaceTxt")).toString();
  a.wholeColumn = m.value(QStringLiteral("ColReplace")).toBool();
  a.column = m.value(QStringLiteral("ColStr")).toString();
  return a;
}

} // namespace tq::data

/*
 * Cuts a text at its grapheme boundaries until the finder returns -1; an empty text gives an empty
 * list.
 */
#include "platform/ui/graphemes.h"

#include <QTextBoundaryFinder>

namespace tq {

QStringList graphemesOf(const QString &text) {
  QStringList out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() > 0) {
    out << text.mid(start, finder.position() - start);
    start = finder.position();
  }
  return out;
}

} // namespace tq

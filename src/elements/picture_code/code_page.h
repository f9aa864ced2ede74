#pragma once

#include <QByteArray>
#include <QString>

namespace tq {

// Text in a named legacy encoding (such as GB18030) through iconv; a
// character the encoding lacks becomes "?". Falls back to UTF-8 when the
// encoding is unknown.
QByteArray toCodePage(const QString &text, const QString &encoding);

} // namespace tq

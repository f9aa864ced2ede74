#pragma once

#include <QByteArray>
#include <QString>

namespace tq::designer {

// The script editor's RTF import and export. Only the text travels: the
// reader keeps plain text (\uN, \'hh, \par, \tab) and skips destination
// groups (font and colour tables, pictures, objects, anything marked \*);
// the writer puts the text in one font.
QString rtfToText(const QByteArray &rtf);
QByteArray textToRtf(const QString &text);

} // namespace tq::designer

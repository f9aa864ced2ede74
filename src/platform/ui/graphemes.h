#pragma once

#include <QString>
#include <QStringList>

namespace tq {

// A text's characters as the clerk sees them: one written with two UTF-16
// units ("😀") or with a combining mark is one character.
QStringList graphemesOf(const QString &text);

} // namespace tq

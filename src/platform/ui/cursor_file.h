#pragma once

#include <QCursor>
#include <QString>
#include <optional>

namespace tq {

// A Windows cursor file (.cur) as a cursor with the file's own hot spot;
// nullopt when the file is missing, too large or not a cursor.
std::optional<QCursor> loadCursorFile(const QString &path);

} // namespace tq

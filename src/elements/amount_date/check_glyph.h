#pragma once

#include <QString>
#include <QStringList>

namespace tq {

// The glyphs of a check mark's type, whole characters each: a character
// written with two UTF-16 units ("😀") or with a combining mark is one glyph.
QStringList checkGlyphs(const QString &glyphs);

// The glyph a check mark shows for its value: character value + 1 of the
// glyph string, "空" standing for an empty box (one blank). No value shows a
// blank; a value past the glyphs, or one that is no number, shows nothing.
QString checkGlyphText(const QString &glyphs, const QString &value);

// Whether a value names a glyph position at all: empty, or a number not
// below 0. Other values are refused by the element.
bool checkValueShowable(const QString &value);

// The value a click steps to: "" and "0" -> "1"; "1" -> "2" with three
// glyphs, else "0"; "2" -> "0"; anything else stays.
QString checkNextValue(const QString &glyphs, const QString &value);

} // namespace tq

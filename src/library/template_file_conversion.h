#pragma once

#include "library/template_file_source.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace tq::library {

// The layouts of template files, one per release; the file name's extension
// tells which.
enum class TemplateFileVersion { Unknown, T17, T16, T15, T13, T11, TIS };

// By extension, without regard to letter case (files made on Windows come
// with either); Unknown for any other.
TemplateFileVersion templateFileVersion(const QString &path);

// Column and value, in the order they are written. A value in quotes in the
// conversion tables is a text here; the account set's column type decides
// what is stored. A null value writes Null; a column that is not listed
// takes the account set's default.
using ColumnValues = QList<QPair<QString, QVariant>>;

// What a template file brings, in today's columns.
struct TemplateFileContent {
  QString name;                      // from the file's one header row
  ColumnValues header;               // without the folder
  QList<ColumnValues> elements;      // in the file's order, named after `name`
  QList<SourceColumn> recordColumns; // the record tables' columns, checked
};

// The header and element columns of the current layout, in the file's
// order (the template's name first).
QStringList templateHeaderColumns();
QStringList templateElementColumns();

// The most columns a table of the system takes (Jet's limit).
constexpr int kMaxRecordColumns = 255;

// Reads a template file of the given layout and brings its rows to today's
// columns. The file comes from outside, so it is checked: exactly one
// header row with a name the record tables can carry, element rows are all
// given that name, and the record tables' columns have acceptable names and
// types. `online` is the online service's import (no 模板种类, no Mmemo).
// nullopt with the reason in *error when the file cannot be imported.
std::optional<TemplateFileContent> readTemplateFile(TemplateFileSource &file, TemplateFileVersion version,
                                                    bool online, QString *error);

// The 2013 and older releases kept a font's colour in its text, after
// ",Color="; the font text before it and the colour after it. A text
// without ",Color=" is all font, colour 0.
QPair<QString, QString> splitFontColor(const QString &fontText);

} // namespace tq::library

/*
 * Holds the state and rules of the formula and code editor apart from its window. open() fixes the
 * mode, the template and the starting text, and builds the list of names that insertionFor() later
 * turns into script text. save() needs that earlier open(), because it writes by the stored mode
 * and template name. Typed text passes through normalise() before it is stored or handed back in
 * ResultDlg. Formula and template code live in columns of the template's header row, while element
 * code goes back to the caller.
 */
#include "designer/frame/dialogs/formula_editor.h"

#include "data/names.h"
#include "data/session.h"
#include "platform/db/sql_name.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/parser.h"

namespace tq::designer {

namespace {

// Both non-formula modes fall to the code column here, so callers must branch off ElementCode
// first, as open() and save() do. Otherwise an element's code would overwrite the template's.
QString headerColumn(FormulaEditor::Mode mode) {
  return mode == FormulaEditor::Mode::Formula ? QStringLiteral("模板公式") : QStringLiteral("模板代码");
}

bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

FormulaEditor::Mode FormulaEditor::modeOf(const QString &caption) {
  if (caption == QStringLiteral("模板公式"))
    return Mode::Formula;
  if (caption == QStringLiteral("模板代码"))
    return Mode::TemplateCode;
  return Mode::ElementCode;
}

void FormulaEditor::open(Mode mode, const QString &caption, const QString &templateName,
                         const QString &elementText) {
  // An editor opened again must not show the result of the previous session, so both result fields
  // are reset before anything is read.
  DialogResult = false;
  ResultDlg.clear();
  caption_ = caption;
  templateName_ = templateName;
  mode_ = mode;
  db::Database &db = data::Session::current().db();
  if (mode_ == Mode::ElementCode) {
    text_ = elementText;
  } else {
    text_ = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(db::quoteName(headerColumn(mode_)), db::quoteName(data::tbl::TemplateHeaders),
                               db::quoteName(data::col::TemplateName)),
                      {templateName})
                .toString();
  }
  items_.clear();
  const auto rows =
      db.select(QStringLiteral("SELECT %1, %2, MT1, MT2 FROM %3 WHERE %4 = ? ORDER BY %1")
                    .arg(db::quoteName(data::col::ElementName), db::quoteName(data::col::ElementKind),
                         db::quoteName(data::tbl::TemplateElements), db::quoteName(data::col::TemplateName)),
                {templateName});
  // Without rows the editor still opens with its text; the list just stays empty, having been
  // cleared above.
  if (!rows)
    return;
  for (const QVariantList &r : rows->values) {
    const QString name = r.at(0).toString();
    if (r.at(1).toString() == QStringLiteral("表格")) {
      // A table is listed by its cells, not by its own name, with rows and columns counted from 1.
      // MT1 = 2 and MT2 = 3 for an element T give T.(1,1) to T.(2,3), six items; a zero in either
      // gives none.
      const int rowsOf = r.at(2).toInt(), colsOf = r.at(3).toInt();
      for (int i = 1; i <= rowsOf; ++i)
        for (int j = 1; j <= colsOf; ++j)
          items_ << QStringLiteral("%1.(%2,%3)").arg(name).arg(i).arg(j);
    } else {
      items_ << name;
    }
  }
}

QString FormulaEditor::insertionFor(const QString &item) const {
  if (item.isEmpty())
    return {};
  if (mode_ == Mode::Formula) {
    // A "]" would end the bracketed name early and let the rest of the name
    // run as formula text.
    if (item.contains(QLatin1Char(']')))
      return {};
    return QLatin1Char('[') + item + QLatin1Char(']');
  }
  // Inside the string literal a quote would end it early.
  if (item.contains(QLatin1Char('"')))
    return {};
  // The final dot leaves the caret where a member name is typed next: the item Total becomes
  // My.Controls("Total_Name"). with nothing after the dot.
  return QStringLiteral("My.Controls(\"") + item + QStringLiteral("_Name\").");
}

QString FormulaEditor::buttonCaption(int index) {
  switch (index) {
  case 0:
    return QStringLiteral("+");
  case 1:
    return QStringLiteral("=");
  case 2:
    return QStringLiteral("<>");
  case 3:
    return QStringLiteral("-");
  case 4:
    return QStringLiteral(">");
  case 5:
    return QStringLiteral(">=");
  case 6:
    return QStringLiteral("*");
  case 7:
    return QStringLiteral("<");
  case 8:
    return QStringLiteral("<=");
  case 9:
    return QStringLiteral("/");
  case 10:
    return QStringLiteral("(");
  case 11:
    return QStringLiteral(")");
  case 21:
    return QStringLiteral("IF...");
  case 12:
    return QStringLiteral("IF...ELSE...");
  case 15:
    return QStringLiteral("AND");
  case 16:
    return QStringLiteral("OR");
  case 18:
    return QStringLiteral("IS");
  case 19:
    return QStringLiteral("NOT IS");
  default:
    return {};
  }
}

FormulaEditor::Insert FormulaEditor::buttonInsert(int index) {
  // The caret offset 4 counts the line break, the two letters of IF and one space, so the caret
  // lands between the two spaces, where the condition is typed.
  if (index == 21)
    return {QStringLiteral("\nIF  THEN\n\nEND IF"), 4};
  if (index == 12)
    return {QStringLiteral("\nIF  THEN\n\nELSE\n\nEND IF"), 4};
  const QString c = buttonCaption(index);
  if (c.isEmpty())
    return {};
  // The word operators get a space on both sides so that they don't merge with neighbouring names:
  // AND inserts 5 characters and the caret moves by 5. The symbols, indexes 0 to 11, go in bare.
  const QString t = index >= 15 ? QLatin1Char(' ') + c + QLatin1Char(' ') : c;
  return {t, int(t.size())};
}

QList<int> FormulaEditor::operatorButtons() {
  return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

QList<int> FormulaEditor::conditionButtons() {
  // The dialog places these six buttons by hand instead of looping over this list, so a change
  // here needs the same change in its grid.
  return {21, 12, 15, 16, 18, 19};
}

QString FormulaEditor::normalise(const QString &text) {
  QString out = text;
  // The length is read once and stays right, because the only edits below replace one character by
  // another. saveText() in the dialog relies on this to restore the caret.
  const qsizetype n = out.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = out[i];
    if (c == QLatin1Char('"')) { // a string; "" inside it is a quote
      ++i;
      while (i < n) {
        if (out[i] == QLatin1Char('"')) {
          if (i + 1 < n && out[i + 1] == QLatin1Char('"')) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // An unclosed string ends at the line break, so a missing quote can't hide the lines after
        // it from the normalisation.
        if (out[i] == QLatin1Char('\n'))
          break;
        ++i;
      }
      continue;
    }
    if (c == QLatin1Char('\'')) { // a comment, to the end of the line
      while (i < n && out[i] != QLatin1Char('\n'))
        ++i;
      continue;
    }
    if (c == QLatin1Char('[')) { // an element name
      while (i < n && out[i] != QLatin1Char(']') && out[i] != QLatin1Char('\n'))
        ++i;
      continue;
    }
    if (isWordChar(c)) {
      const qsizetype start = i;
      // The whole run is taken before comparing, so "ending" and "end_1" stay as they are. Letters
      // of other scripts count as word characters too.
      while (i < n && isWordChar(out[i]))
        ++i;
      const QStringView word = QStringView(out).mid(start, i - start);
      // The match is case-sensitive: "end sub" becomes "End Sub", while "END" is left alone.
      if (word == QLatin1String("end"))
        out[start] = QLatin1Char('E');
      else if (word == QLatin1String("sub"))
        out[start] = QLatin1Char('S');
      else if (word.compare(QLatin1String("rem"), Qt::CaseInsensitive) == 0)
        while (i < n && out[i] != QLatin1Char('\n'))
          ++i; // Rem starts a comment too
      continue;
    }
    ++i;
  }
  return out;
}

bool FormulaEditor::save(const QString &typed) {
  const QString text = normalise(typed);
  text_ = text;
  db::Database &db = data::Session::current().db();
  bool ok;
  if (mode_ == Mode::ElementCode) {
    // An element's code belongs to the designer's batch of element rows: the
    // designer writes it there, and it reaches the account set only when
    // the template is saved.
    ok = true;
  } else {
    ok = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                     .arg(db::quoteName(data::tbl::TemplateHeaders), db::quoteName(headerColumn(mode_)),
                          db::quoteName(data::col::TemplateName)),
                 {text, templateName_});
  }
  // The dialog result is not set on this path, and the false return lets the window stay open with
  // the typed text.
  if (!ok) {
    ui::error(QStringLiteral("保存失败：%1").arg(db.lastError()));
    return false;
  }
  ResultDlg = text;
  DialogResult = true;
  // A formula that cannot run is kept as written, and said so now rather
  // than at every bill of the template.
  if (mode_ == Mode::Formula)
    if (const auto error = vbscript::syntaxError(text))
      ui::warn(vbscript::formulaErrorText(error->line, error->description));
  return true;
}

} // namespace tq::designer

#pragma once

#include <QString>
#include <QStringList>

namespace tq::designer {

// What the formula and code editor does, without its window: which text it
// edits (by its mode), the element list, the texts its buttons and list
// insert, the normalisation on OK and the save into the account set.
class FormulaEditor {
public:
  enum class Mode { Formula, TemplateCode, ElementCode };
  // The mode a mode text names: "模板公式", "模板代码", else element code.
  static Mode modeOf(const QString &mode);

  // Opens on the template: reads the formula or template code (element code
  // comes from the caller in elementText) and the element list. The caller
  // says which text it edits; the caption only names the element in
  // element-code mode.
  void open(Mode mode, const QString &caption, const QString &templateName,
            const QString &elementText = QString());
  // The same, where the caption is the mode's own text.
  void open(const QString &caption, const QString &templateName, const QString &elementText = QString()) {
    open(modeOf(caption), caption, templateName, elementText);
  }

  Mode mode() const { return mode_; }
  const QString &caption() const { return caption_; }
  const QString &text() const { return text_; }
  const QStringList &items() const { return items_; }

  // The text a double-click on a list item inserts; empty when the item
  // cannot be written in this mode.
  QString insertionFor(const QString &item) const;
  // The operator and condition buttons by their index: the inserted text and
  // where the caret goes, counted from the old caret. Empty for an index
  // that has no button.
  struct Insert {
    QString text;
    int caretOffset = 0;
  };
  static Insert buttonInsert(int index);
  static QString buttonCaption(int index);
  // The indexes of the buttons, in the order they stand.
  static QList<int> operatorButtons();
  static QList<int> conditionButtons();

  // "end" and "sub" written in lower case become "End" and "Sub" where they
  // stand as whole words of the script (not inside a string, a comment, a
  // [name] or a longer word).
  static QString normalise(const QString &text);

  // OK: normalises and writes the text. False (the user told) when the
  // account set refused it.
  bool save(const QString &text);

  bool DialogResult = false;
  QString ResultDlg;

private:
  Mode mode_ = Mode::Formula;
  QString caption_;
  QString templateName_;
  QString text_;
  QStringList items_;
};

} // namespace tq::designer

#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tq {

// Qt guesses whether a tool tip or a label is rich text from the text itself,
// so a record value or a script text holding "<img src=...>" would be
// rendered (and its files opened). These keep such texts as they are.

// A tool tip that shows text exactly as written (line breaks kept); empty
// stays empty, which removes the tip.
QString plainToolTip(const QString &text);
void setPlainToolTip(QWidget *widget, const QString &text);
// A rich tool tip with a bold title over the text, both shown as written.
QString plainToolTip(const QString &title, const QString &text);

// Sets every label inside widget (the widget too when it is one) to plain text.
void makeLabelsPlain(QWidget *widget);

} // namespace tq

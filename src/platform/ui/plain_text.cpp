#include "platform/ui/plain_text.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace tq {

QString plainToolTip(const QString &text) {
  if (text.isEmpty())
    return text;
  // Escaped and wrapped in a paragraph, so Qt takes it for rich text whose
  // content is exactly the text.
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString plainToolTip(const QString &title, const QString &text) {
  if (title.isEmpty())
    return plainToolTip(text);
  QString body = text.toHtmlEscaped();
  body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  return QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), body);
}

void setPlainToolTip(QWidget *widget, const QString &text) {
  if (widget)
    widget->setToolTip(plainToolTip(text));
}

void makeLabelsPlain(QWidget *widget) {
  if (!widget)
    return;
  if (auto *label = qobject_cast<QLabel *>(widget))
    label->setTextFormat(Qt::PlainText);
  for (QLabel *label : widget->findChildren<QLabel *>())
    label->setTextFormat(Qt::PlainText);
}

} // namespace tq

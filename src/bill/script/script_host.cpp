/*
 * Feeds template code to one script engine and shows its errors as warnings. The two ways of
 * running code answer in opposite senses: true from MyCode tells the caller to stop, true from
 * runButtonCode means success.
 */
#include "bill/script/script_host.h"

#include "platform/ui/ui_service.h"

namespace tq::bill {

ScriptHost::ScriptHost(QObject *my, bool *cancelCode) : cancelCode_(cancelCode) {
  engine_.addObject(QStringLiteral("My"), my, false);
}

QString ScriptHost::codeErrorText(const QString &F, int line, const QString &description) {
  return F + QStringLiteral("代码第") + QString::number(line) + QStringLiteral("行语法错误，错误类型为：") +
         description + QStringLiteral(",请检查！");
}

QString ScriptHost::formulaErrorText(int line, const QString &description) {
  return vbscript::formulaErrorText(line, description);
}

// The flag is cleared before the early return, so a cancel left by an earlier event does not carry
// over.
bool ScriptHost::MyCode(const QString &F, const QString &s) {
  *cancelCode_ = false;
  // A plain, case-sensitive search: any occurrence of the name lets the text run.
  if (F.isEmpty() || s.isEmpty() || !F.contains(s, Qt::CaseSensitive))
    return false;
  if (!event_ || event_->name() != s)
    event_.emplace(s);
  if (!engine_.addCode(F) || !engine_.run(*event_)) {
    const vbscript::ScriptError &e = engine_.error();
    ui::warn(codeErrorText(F, e.line, e.description));
    return true;
  }
  return *cancelCode_;
}

bool ScriptHost::runButtonCode(const QString &buttonName, const QString &code) {
  if (code.isEmpty())
    return true;
  // The closing line stands apart, so a comment ending the button's code cannot swallow it.
  const QString text = QStringLiteral("Sub ScriptCode()\r\n") + code + QStringLiteral("\r\nEnd Sub");
  if (engine_.addCode(text) && engine_.run(QStringLiteral("ScriptCode")))
    return true;
  const vbscript::ScriptError &e = engine_.error();
  // The line of the button's own code: the procedure header comes first.
  ui::warn(QStringLiteral("按钮\"%1\"的代码第%2行出错，错误类型为：%3,请检查！")
               .arg(buttonName)
               .arg(e.line > 1 ? e.line - 1 : e.line)
               .arg(e.description));
  return false;
}

} // namespace tq::bill

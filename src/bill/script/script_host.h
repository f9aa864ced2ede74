#pragma once

#include "platform/vbscript/engine.h"

#include <QString>

#include <optional>

class QObject;

namespace tq::bill {

// The script engine of one bill window and the two ways template code runs
// in it: an event procedure of a script text (MyCode) and a button's code.
// Template code comes from account sets, files and the internet, so it runs
// only here, in the engine's sandbox under its step and memory budgets: it
// reaches the window as "My" and the runtime library, nothing else.
//
// The engine lives as long as the host and is never reset: every text added
// stays in its one global module, a later definition of a procedure replacing
// an earlier one.
class ScriptHost {
public:
  // my is added to the engine as "My" (its members are not made global);
  // cancelCode is the window's CancelCode, which scripts set through My.
  ScriptHost(QObject *my, bool *cancelCode);

  vbscript::Engine &engine() { return engine_; }

  // Adds the script text F and runs its procedure s. True when the script
  // set My.CancelCode, or when adding or running failed (the error has been
  // shown); false otherwise, also when F is empty or s does not occur in it.
  bool MyCode(const QString &F, const QString &s);

  // Runs a button's code as the body of the procedure "ScriptCode". Empty
  // code does nothing. False when it failed; the failure has been shown,
  // naming the button.
  bool runButtonCode(const QString &buttonName, const QString &code);

  // The message of a failing script text: the text itself, then the line and
  // the engine's description.
  static QString codeErrorText(const QString &F, int line, const QString &description);
  // The message of a failing template formula.
  static QString formulaErrorText(int line, const QString &description);

private:
  vbscript::Engine engine_;
  bool *cancelCode_;
  // The event MyCode ran last: the same one runs for every record of a run.
  std::optional<vbscript::Engine::Procedure> event_;
};

} // namespace tq::bill

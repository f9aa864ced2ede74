#pragma once

#include "platform/vbscript/ast.h"
#include "platform/vbscript/script_error.h"

#include <optional>

namespace tq::vbscript {

// Parses a whole script text, or one expression. Syntax errors are thrown
// as ScriptError with the line (from 1) where the parser stopped.
// Lines are counted from firstLine.
ast::Program parseProgram(const QString &text, int firstLine = 1);
ast::ExprPtr parseExpression(const QString &text);
// The syntax error of a script text, if it has one; nothing is run.
std::optional<ScriptError> syntaxError(const QString &text);

} // namespace tq::vbscript

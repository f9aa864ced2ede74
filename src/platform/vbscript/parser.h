#pragma once

#include "platform/vbscript/ast.h"

namespace tq::vbscript {

// Parses a whole script text, or one expression. Syntax errors are thrown
// as ScriptError with the line (from 1) where the parser stopped.
ast::Program parseProgram(const QString &text);
ast::ExprPtr parseExpression(const QString &text);

} // namespace tq::vbscript

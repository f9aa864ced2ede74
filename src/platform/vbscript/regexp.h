#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tq::vbscript {

// One match of a RegExp: the matched text, where it starts (0-based, as
// VBScript's FirstIndex) and the texts of its capture groups (an empty text
// for a group that did not take part, and false in took).
struct RegExpMatch {
  QString value;
  qsizetype firstIndex = 0;
  QStringList subMatches;
  QList<bool> took;
};

// Regular expressions with VBScript's syntax and options on top of
// QRegularExpression. Patterns come from templates (outside input), so a
// pattern that does not compile is reported, never fatal, and every match
// runs under a backtracking limit so that a pathological pattern cannot hang
// the program.
class RegExp {
public:
  RegExp() = default;
  explicit RegExp(const QString &pattern, bool ignoreCase = false, bool global = false,
                  bool multiline = false);

  QString pattern() const { return pattern_; }
  void setPattern(const QString &pattern);
  bool ignoreCase() const { return ignoreCase_; }
  void setIgnoreCase(bool on);
  bool global() const { return global_; }
  void setGlobal(bool on) { global_ = on; }
  bool multiline() const { return multiline_; }
  void setMultiline(bool on);

  // False when the pattern is not a valid VBScript regular expression.
  bool isValid() const;
  // What is wrong with an invalid pattern (empty when it is valid).
  QString errorString() const;

  // True when the pattern matches anywhere in text.
  bool test(const QString &text) const;
  // The first match, or all matches when global() is set.
  QList<RegExpMatch> execute(const QString &text) const;
  // Replaces the first match (every match when global() is set). The
  // replacement understands $1..$99, $&, $`, $' and $$. A result beyond
  // the longest text a script may build raises error 14.
  QString replace(const QString &text, const QString &replacement) const;

  // Called with 0 before every match attempt, and with the backtracking
  // steps spent whenever an attempt used up one of its growing limits;
  // scripts count their regexp work against their step budget through it.
  void setWorkHook(void (*hook)(qint64 backtracks)) { workHook_ = hook; }
  // Backtracking steps one match attempt may take in all.
  static constexpr int kMatchLimit = 2'000'000;
  // How many growing limits an attempt may run under after its first.
  static constexpr int kWiderLimits = 6;

  // Translates VBScript pattern syntax into the PCRE dialect of
  // QRegularExpression; sets *ok to false on constructs we refuse.
  static QString translate(const QString &pattern, bool multiline, bool *ok = nullptr);

private:
  void rebuild();
  // textChecked: the caller has found text to be valid UTF-16, so the
  // match need not check it again (a check that costs the whole text's
  // length at every one of many matches).
  bool matchAt(const QString &text, qsizetype from, QRegularExpressionMatch *m, bool textChecked = false) const;

  QString pattern_;
  bool ignoreCase_ = false;
  bool global_ = false;
  bool multiline_ = false;
  bool translated_ = true;
  // The pattern under growing backtracking limits: an attempt starts small
  // and retries with the next limit only when it used up the last, so that
  // work is counted about as it is done. Built when first needed.
  QRegularExpression re_;
  mutable QRegularExpression wider_[kWiderLimits];
  void (*workHook_)(qint64) = nullptr;
};

} // namespace tq::vbscript

#include "elements/text/stextbox.h"

#include "platform/ui/guarded_paste.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/regexp.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

// The masked box (a password box). Its edit box never holds the text: it
// shows one mask character for each character of it, and the text itself
// lives in the element. So every way a text comes in (a key, an input
// method's commit, a paste) is put in here, and what the box does by itself
// is taken over or undone, so that the password is always exactly the one
// the mask stands for.

namespace tq {

namespace {

bool isPair(const QString &s, qsizetype i) {
  return i + 1 < s.size() && s.at(i).isHighSurrogate() && s.at(i + 1).isLowSurrogate();
}

// The number of characters (code points) of a text; a lone half of a pair
// counts as one.
int characterCount(const QString &s) {
  int n = 0;
  for (qsizetype i = 0; i < s.size(); i += isPair(s, i) ? 2 : 1)
    ++n;
  return n;
}

// Where the character with this number starts in the text.
qsizetype indexOfCharacter(const QString &s, int character) {
  qsizetype i = 0;
  for (int n = 0; n < character && i < s.size(); ++n)
    i += isPair(s, i) ? 2 : 1;
  return i;
}

// Why an entry cannot go into a password: a line break or other control
// character (the box is one line of masks; a pasted line's break would be
// kept unseen), or half of a character.
QString unkeepable(const QString &entry) {
  for (qsizetype i = 0; i < entry.size(); ++i) {
    if (isPair(entry, i)) {
      ++i;
      continue;
    }
    const QChar c = entry.at(i);
    if (c.isSurrogate())
      return QStringLiteral("输入的字符不完整，未能放进密码框，请重新输入。");
    if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
        c.category() == QChar::Separator_Paragraph)
      return QStringLiteral("密码中不能有换行符或控制字符，这次输入的内容未放进密码框。");
  }
  return {};
}

} // namespace

QString STextBox::maskFor(const QString &text) const {
  return passwordChar_.repeated(characterCount(text));
}

void STextBox::setMaskedCaret(int pos) {
  QTextCursor c = text1_->textCursor();
  c.setPosition(qBound(0, pos, int(text1_->document()->characterCount()) - 1));
  text1_->setTextCursor(c);
}

bool STextBox::replaceMasked(int from, int to, const QString &entry, Entry kind) {
  if (boxReadOnly_)
    return false; // as an unmasked read-only box takes nothing
  const int unit = int(passwordChar_.size());
  const QString real = showingTip_ ? QString() : maskedText_;
  if (showingTip_)
    from = to = 0; // what the box shows is the prompt, not the text
  if (const QString why = unkeepable(entry); !why.isEmpty()) {
    ui::warn(why);
    return false;
  }
  const qsizetype a = indexOfCharacter(real, from / unit), b = indexOfCharacter(real, to / unit);
  const QString candidate = real.left(a) + entry + real.mid(b);
  // What comes in meets the field's pattern, pasted as typed, as in any
  // field; taking characters out always passes, as Backspace does. The
  // word never repeats what came in: it is a password.
  const QString pattern = keystrokePattern();
  if (!entry.isEmpty() && !pattern.isEmpty() && vbscript::RegExp(pattern).isValid() &&
      !bTest(candidate, pattern)) {
    if (kind == Entry::InputMethod)
      ui::warn(QStringLiteral("输入的内容不符合此处的要求，未放进密码框。"));
    else if (kind == Entry::Paste)
      ui::warn(QStringLiteral("粘贴的内容不符合此处的要求，未放进密码框。"));
    return false;
  }
  if (maxLength_ > 0 && candidate.size() > maxLength_ && candidate.size() > real.size()) {
    if (kind != Entry::Key)
      ui::warn(QStringLiteral("输入的内容超出了密码框的长度，未放进密码框。"));
    return false;
  }
  setText(candidate);
  setMaskedCaret((from / unit + characterCount(entry)) * unit);
  return true;
}

void STextBox::maskedKeyPress(QKeyEvent *event) {
  if (event->matches(QKeySequence::Paste)) {
    if (const std::optional<QString> pasted = pastedText(text1_))
      maskedPaste(*pasted);
    return;
  }
  // The box holds only the mask: there is nothing to copy, and an undo
  // would bring back a text the box no longer stands for.
  if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Copy) ||
      event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
    return;
  QTextCursor cur = text1_->textCursor();
  const int from = cur.selectionStart(), to = cur.selectionEnd();
  const int key = event->key();
  const bool command = event->modifiers() & Qt::ControlModifier;
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    return; // a password is one line
  if (key == Qt::Key_Backspace && !command) {
    const int unit = int(passwordChar_.size());
    if (from != to)
      replaceMasked(from, to, QString(), Entry::Key);
    else if (from >= unit && !showingTip_)
      replaceMasked(from - unit, from, QString(), Entry::Key);
    return;
  }
  const QString typed = event->text();
  const bool entry = !typed.isEmpty() && !command && typed.at(0).category() != QChar::Other_Control &&
                     key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Delete &&
                     key != Qt::Key_Escape;
  if (entry) {
    replaceMasked(from, to, typed, Entry::Key);
    return;
  }
  // Moving, selecting, Tab and Escape as in any box; a deletion the box
  // makes by itself (Delete, Ctrl+Backspace) is taken over by keepMask.
  text1_->baseKeyPress(event);
}

void STextBox::maskedPaste(const QString &text) {
  QTextCursor cur = text1_->textCursor();
  replaceMasked(cur.selectionStart(), cur.selectionEnd(), text, Entry::Paste);
}

void STextBox::maskedInputMethod(QInputMethodEvent *event) {
  QTextCursor cur = text1_->textCursor();
  int from = cur.selectionStart(), to = cur.selectionEnd();
  const QTextLayout *layout = cur.block().layout();
  const QString preedit = event->preeditString();
  const bool input = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                     (layout && maskFor(preedit) != layout->preeditAreaText());
  if (input && from != to) {
    // Input replaces the selection, as the box would do.
    if (!replaceMasked(from, to, QString(), Entry::InputMethod))
      return;
    to = from;
  }
  if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
    // The commit stands in place of the replaced part, counted from the
    // caret in the box's positions.
    const int end = int(text1_->document()->characterCount()) - 1;
    const int a = qBound(0, from + event->replacementStart(), end);
    const int b = qBound(a, a + event->replacementLength(), end);
    replaceMasked(a, b, event->commitString(), Entry::InputMethod);
  }
  // The text being composed shows masked too, its attributes moved to the
  // mask's positions.
  const int unit = int(passwordChar_.size());
  const auto inMask = [&](int i) {
    return characterCount(preedit.left(qBound(0, i, int(preedit.size())))) * unit;
  };
  QList<QInputMethodEvent::Attribute> attributes;
  for (QInputMethodEvent::Attribute a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) {
      a.start = inMask(a.start);
    } else if (a.type == QInputMethodEvent::TextFormat) {
      const int start = inMask(a.start);
      a.length = inMask(a.start + a.length) - start;
      a.start = start;
    } else if (a.type != QInputMethodEvent::Selection) {
      continue; // nothing else of the composed text may show
    }
    attributes.append(a);
  }
  QInputMethodEvent shown(maskFor(preedit), attributes);
  text1_->baseInputMethod(&shown);
  event->accept();
}

void STextBox::keepMask() {
  const auto edit = std::exchange(boxEdit_, std::nullopt);
  const QString shown = text1_->toPlainText();
  const QString mask = maskFor(maskedText_);
  if (shown == mask)
    return; // only the composed text was drawn again
  const int unit = int(passwordChar_.size());
  int caret = text1_->textCursor().position();
  QString real = maskedText_;
  if (edit) {
    const auto [pos, removed, added] = *edit;
    if (added == 0 && removed > 0 && pos >= 0 && pos + removed <= mask.size() &&
        shown.size() == mask.size() - removed && pos % unit == 0 && removed % unit == 0) {
      // A deletion by the box's own keys: the same characters leave the text.
      real = real.left(indexOfCharacter(real, pos / unit)) +
             real.mid(indexOfCharacter(real, (pos + removed) / unit));
      caret = pos;
    }
  }
  // Anything else is undone: the box shows the text's mask again.
  setText(real);
  setMaskedCaret(caret - caret % unit);
}

// ---- the edit box's side ----

void TextBoxEdit::inputMethodEvent(QInputMethodEvent *event) {
  if (owner_->masked())
    owner_->maskedInputMethod(event);
  else
    QPlainTextEdit::inputMethodEvent(event);
}

bool TextBoxEdit::canInsertFromMimeData(const QMimeData *source) const {
  // A text dropped on a masked box would go in unseen and out of reach.
  return !owner_->masked() && QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBoxEdit::insertFromMimeData(const QMimeData *source) {
  if (!owner_->masked()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // The middle button's paste.
  if (source && source->hasText())
    owner_->maskedPaste(source->text());
}

} // namespace tq

#pragma once

#include <QClipboard>
#include <QString>

#include <optional>

class QWidget;

namespace tq {

// Every paste of the program goes through here. Qt's own paste of the text
// editors reads the clipboard's data without looking whether anything owns
// it, and under X11 an empty clipboard then brings the program down with the
// unsaved bill. This routine reads the clipboard's mime data, does nothing
// when there is none or it holds no text, and otherwise hands the plain text
// to the editor one character at a time, as key presses: the editor's length
// limit, mask, read-only state and its owner's key handlers apply to a paste
// exactly as to typing. A single-line editor gets line breaks as blanks.
// Returns whether any text was handed over.
bool pasteAsTyped(QWidget *editor, QClipboard::Mode mode = QClipboard::Clipboard);

// The same guard for an editor that takes a paste whole: the plain text the
// clipboard holds for the editor (line breaks as "\n", as blanks for a
// single-line editor), or nothing when the editor is read-only or the
// clipboard holds no text. The caller puts it in as it stands.
std::optional<QString> pastedText(const QWidget *editor, QClipboard::Mode mode = QClipboard::Clipboard);

// The editors pasteAsTyped serves: line edits, text edits, spin boxes and
// editable combo boxes (not their inner parts).
bool isPasteEditor(const QWidget *w);

// Installs, once, the application-wide guard that sends the paste keys
// (Ctrl+V, Shift+Insert), the middle button and the context menus' paste of
// every editor through pasteAsTyped. An editor that handles the paste keys
// itself (and calls pasteAsTyped) sets the property kOwnPasteProperty.
void installPasteGuard();
inline constexpr char kOwnPasteProperty[] = "tqOwnPaste";

} // namespace tq

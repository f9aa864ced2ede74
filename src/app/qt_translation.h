#pragma once

namespace tq {

// Loads Qt's own Chinese (zh_CN) texts into the application: the file
// dialogs, the edit boxes' context menus and Qt's standard buttons speak the
// program's language. Looks in Qt's translations folder (Debian's
// qt6-translations-l10n). Installing it twice changes nothing. False when
// Qt's Chinese texts are not there; Qt then speaks English.
bool installQtTranslation();

// Makes Chinese (zh_CN) the default locale, whatever the desktop's language:
// month and day names of calendars and of Qt's dialogs ("十二月", "周一"),
// not the desktop's ("December", "Mon"). The program's own stored forms of
// dates and numbers do not depend on it.
void installChineseLocale();

// Makes Chinese (zh_CN) the system locale of Qt, whatever the desktop's
// language: Qt's file dialogs write the files' dates in it ("2026/12/18
// 13:00"). Must run before the application object is made; the C library's
// locale stays the desktop's.
void installChineseSystemLocale();

} // namespace tq

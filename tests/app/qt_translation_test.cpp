// Qt's own texts in the program's language.
#include "app/qt_translation.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace tq {
namespace {

TEST(QtTranslation, EditMenusAndStandardButtonsSpeakChinese) {
  ASSERT_TRUE(installQtTranslation()) << "Qt's Chinese translation (qt6-translations-l10n) is missing";
  EXPECT_TRUE(installQtTranslation()); // a second call changes nothing

  QLineEdit edit(QStringLiteral("文字"));
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction *a : menu->actions())
    if (!a->isSeparator())
      texts << a->text();
  ASSERT_FALSE(texts.isEmpty());
  for (const QString &english : {QStringLiteral("&Undo"), QStringLiteral("&Copy"), QStringLiteral("&Paste"),
                                 QStringLiteral("Select All")})
    EXPECT_FALSE(texts.contains(english)) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("复制"))) << texts.join('|').toStdString();

  // The buttons of Qt's own dialogs (file dialogs use the same texts).
  QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("取消"));
}

// On a desktop in another language the calendars and Qt's dialogs still
// name months and days in Chinese.
TEST(QtTranslation, MonthAndDayNamesAreChineseWhateverTheDesktop) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  installChineseLocale();
  QCalendarWidget calendar;
  const QLocale shown = calendar.locale();
  QLocale::setDefault(before);
  EXPECT_EQ(shown.language(), QLocale::Chinese);
  EXPECT_EQ(shown.territory(), QLocale::China);
  EXPECT_EQ(shown.standaloneMonthName(12), QStringLiteral("十二月"));
  EXPECT_EQ(shown.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
  EXPECT_EQ(shown.toString(QDate(2026, 12, 18), QStringLiteral("d MMM")), QStringLiteral("18 12月"));
}

} // namespace
} // namespace tq

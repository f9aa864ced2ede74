#pragma once

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::query {

// Number registration without its screen: appends one blank bill per number
// to a managed template's record table, counting the first number up.
class NumberRegistration {
public:
  // The largest count: the end of the count's spin range.
  static constexpr int kMaxCount = 999;
  // On the records of one template.
  struct Template {
    QString name;
  };
  NumberRegistration(db::Database &db, Template target);
  // From the caption form "票据登记 - <template>": the template follows from
  // character 8.
  NumberRegistration(db::Database &db, const QString &caption);

  QString templateName() const { return template_; }
  // The number after a number, by the rule the bill form's serial numbers use.
  static QString RunNo(const QString &myString);
  // count numbers from first on.
  static QStringList numbers(const QString &first, int count);

  // OK: registers NoteNO numbers from FText on, all in one transaction.
  // Refuses a count that is not a number, and a template whose record table
  // has no 票据号码 column (no bill account).
  bool ok();

  QString FText;
  QString EText; // shown, never read: the count decides
  QString NoteNO = QStringLiteral("25");
  bool DialogResult = false;

private:
  db::Database &db_;
  QString template_;
};

} // namespace tq::query

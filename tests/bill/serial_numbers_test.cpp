/*
 * Checks how a bill number steps to the next one and how the largest number already stored is
 * found. The two stepping functions are run over tables of text in and text out, without a
 * database. The stored lookups run against a record table built in a fresh account set, first
 * empty and then with six rows that the later checks share.
 */
#include "bill/records/serial_numbers.h"
#include "platform/db/schema.h"
#include "support/account_set_fixture.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::bill;

// Text around the stepped digits is kept, as are leading zeros. A run with no room left turns to
// asterisks of the same width: 99 gives **. A run of 28 digits still steps, but one of 29 is
// starred even when it is not all nines.
TEST(SerialNumbersTest, RunNoStepsTheNumberWithinItsWidth) {
  const QString digits28(28, QLatin1Char('1'));
  const QString nines28(28, QLatin1Char('9'));
  const QString digits29(29, QLatin1Char('1'));
  const struct {
    QString value, expected;
  } cases[] = {
      {"NO.0099", "NO.0100"},
      {"0000", "0001"},
      {"2024-", "2025-"},
      {"A999B", "A***B"},
      {"ABC", "ABC"},
      {"", ""},
      {"007", "008"},
      {"99", "**"},
      {"X" + digits28, "X" + QString(27, QLatin1Char('1')) + "2"},
      {nines28, QString(28, QLatin1Char('*'))},
      {"X" + digits29, "X" + QString(29, QLatin1Char('*'))},
      // Several runs: the last one is the number.
      {"2024-0001", "2024-0002"},
      {"A1B9C", "A1B*C"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SerialNumbers::RunNo(c.value), c.expected) << c.value.toStdString();
}

// Unlike RunNo, a run of zeros stays as it is, and a full width such as NO.99 gives no value
// instead of asterisks.
TEST(SerialNumbersTest, NumberAddLeavesZerosAndRefusesAFullWidth) {
  const struct {
    QString value;
    std::optional<QString> expected;
  } cases[] = {
      {"NO.0099AB", QString("NO.0100AB")},
      {"A0009", QString("A0010")},
      {"2024", QString("2025")},
      {"NO.000", QString("NO.000")},
      {"ABC", QString("ABC")},
      {"NO.99", std::nullopt},
      {"2024-0099", QString("2024-0100")},
      // Longer than double precision still steps exactly.
      {"9999999999999999998", QString("9999999999999999999")},
  };
  for (const auto &c : cases)
    EXPECT_EQ(SerialNumbers::NumberAdd(c.value), c.expected) << c.value.toStdString();
}

// The largest stored number of a shape, by number and not by text.
TEST(SerialNumbersTest, LargestStoredGoesByTheNumberAmongValuesOfTheSameShape) {
  test::AccountSetFixture f;
  db::Database &db = f.db();
  ASSERT_TRUE(db::createTable(db, db::TableDef(QStringLiteral("票据查询_T"),
                                               {{QStringLiteral("ID"), db::columnType(db::JetType::Counter)},
                                                {QStringLiteral("编号"), db::textType(255)}})));
  const QString table = QStringLiteral("票据查询_T"), column = QStringLiteral("编号");
  // An empty table has no largest number.
  EXPECT_FALSE(SerialNumbers::largestStored(db, table, column, QStringLiteral("NO0001")));
  // Order matters: N%0999 must go in last, because the lookup without a number takes its shape
  // from the newest row.
  for (const char *v : {"NO0009", "NO0010", "NO9", "X0500", "NO0002B", "N%0999"})
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO \"票据查询_T\" (\"编号\") VALUES (?)"), {QString(v)}));
  // 10 beats 9, though NO9 sorts last as text; NO0002B has a different ending.
  EXPECT_EQ(SerialNumbers::largestStored(db, table, column, QStringLiteral("NO0001")),
            QStringLiteral("NO0010"));
  // The digit count is not part of the shape, so X1 finds X0500.
  EXPECT_EQ(SerialNumbers::largestStored(db, table, column, QStringLiteral("X1")), QStringLiteral("X0500"));
  EXPECT_EQ(SerialNumbers::largestStored(db, table, column, QStringLiteral("N%1")), QStringLiteral("N%0999"));
  EXPECT_FALSE(SerialNumbers::largestStored(db, table, column, QStringLiteral("Y1")));
  // No number to go by: the newest stored value's shape.
  EXPECT_EQ(SerialNumbers::largestStored(db, table, column, QString()), QStringLiteral("N%0999"));
  EXPECT_TRUE(SerialNumbers::isStored(db, table, column, QStringLiteral("NO0009")));
  EXPECT_FALSE(SerialNumbers::isStored(db, table, column, QStringLiteral("NO0011")));
}

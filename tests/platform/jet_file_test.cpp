// Older template files are read by a separate reader process: whatever a
// damaged file does to it, this process gets an answer in time and goes on.
#include "platform/db/jet_file.h"
#include "platform/db/jet_wire.h"
#include "support/jet_like_file.h"
#include "support/sanitizer.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using tq::db::JetFile;

namespace {

const QString kNotJet = QStringLiteral("无法读取文件：它不是可读的 Jet 数据库。");

struct JetFileTest : ::testing::Test {
  tq::test::TempFolder folder;
  void SetUp() override {
    JetFile::Limits l;
    l.seconds = 3;
    l.addressSpace = qint64(512) << 20;
    JetFile::setLimits(l);
  }
  void TearDown() override {
    qunsetenv(tq::db::jet_wire::kMisbehave);
    JetFile::setLimits({});
  }
};

// A sound file comes back through the reader with its tables, column
// types and values as the system stores them.
TEST_F(JetFileTest, ASoundFileIsReadThroughTheReader) {
  const QString path = folder.write(QStringLiteral("old.T16"), tq::test::soundJetFile());
  JetFile f;
  ASSERT_TRUE(f.open(path)) << f.lastError().toStdString();
  EXPECT_EQ(f.tables(), QStringList{QStringLiteral("模板")});
  const auto cols = f.columns(QStringLiteral("模板"));
  ASSERT_TRUE(cols);
  ASSERT_EQ(cols->size(), 3);
  EXPECT_EQ(cols->at(0).type, tq::db::columnType(tq::db::JetType::Long));
  EXPECT_EQ(cols->at(1).type, tq::db::textType(50));
  EXPECT_EQ(cols->at(2).type, tq::db::columnType(tq::db::JetType::Memo));
  // Columns by name without case, in the order asked.
  const auto rows =
      f.rows(QStringLiteral("模板"), {QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("B")});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2);
  EXPECT_EQ(rows->value(0, 0).toString(), QStringLiteral("备注"));
  EXPECT_EQ(rows->value(0, 1).toLongLong(), 7);
  EXPECT_EQ(rows->value(0, 2).toString(), QStringLiteral("甲乙"));
  EXPECT_EQ(rows->value(1, 1).toLongLong(), 8);
  EXPECT_TRUE(rows->value(1, 0).isNull());
  EXPECT_TRUE(rows->value(1, 2).isNull());
  EXPECT_FALSE(f.rows(QStringLiteral("模板"), {QStringLiteral("D")}));
  EXPECT_FALSE(f.columns(QStringLiteral("别的")));
}

// A well-formed file of many small values: only the tables asked for come
// back, and rows and values are counted, so that a file costs what its
// values cost to hold, not what its bytes say.
TEST_F(JetFileTest, OnlyTheTablesAskedForAreReadAndTheirValuesAreBounded) {
  constexpr int kColumns = 110, kRows = 300;
  const QString path = folder.write(QStringLiteral("wide.T16"),
                                    tq::test::wideJetFile(QStringLiteral("Wide"), kColumns, kRows));
  JetFile::Limits l = JetFile::limits();
  l.values = qint64(kRows) * (kColumns + 1); // a row counts with its values
  JetFile::setLimits(l);
  const JetFile::Request rows{{QStringLiteral("wIDE")}, {}};
  {
    JetFile f;
    ASSERT_TRUE(f.open(path, rows)) << f.lastError().toStdString();
    const auto got = f.rows(QStringLiteral("Wide"), {QStringLiteral("c1"), QStringLiteral("c110")});
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), kRows);
    EXPECT_EQ(got->value(kRows - 1, 0).toInt(), 1);
    EXPECT_EQ(got->value(kRows - 1, 1).toInt(), 110);
  }
  l.values -= 1;
  JetFile::setLimits(l);
  JetFile f;
  for (const JetFile::Request &request : {rows, JetFile::Request{}}) {
    EXPECT_FALSE(f.open(path, request));
    EXPECT_EQ(f.lastError(), JetFile::tooLargeMessage());
  }
  // Tables not asked for are not read at all; a table asked for its
  // columns alone brings no rows.
  ASSERT_TRUE(f.open(path, {{QStringLiteral("票据模板表")}, {}}));
  EXPECT_TRUE(f.tables().isEmpty());
  EXPECT_FALSE(f.columns(QStringLiteral("Wide")));
  EXPECT_EQ(f.lastError(), QStringLiteral("文件中没有表 Wide。"));
  ASSERT_TRUE(f.open(path, {{}, {QStringLiteral("wide")}}));
  const auto cols = f.columns(QStringLiteral("Wide"));
  ASSERT_TRUE(cols);
  EXPECT_EQ(cols->size(), kColumns);
  EXPECT_EQ(cols->at(0).type, tq::db::columnType(tq::db::JetType::Byte));
  EXPECT_FALSE(f.rows(QStringLiteral("Wide"), {QStringLiteral("c1")}));
}

// The reader program keeps the bound itself: past MOST it sends no more
// rows, says so and ends, whatever its reader would have checked again.
TEST_F(JetFileTest, TheReaderProgramStopsAtItsOwnBound) {
  constexpr int kColumns = 4, kRows = 50;
  const QString path = folder.write(QStringLiteral("rows.T16"),
                                    tq::test::wideJetFile(QStringLiteral("Rows"), kColumns, kRows));
  const auto run = [&](qint64 most) {
    QProcess reader;
    reader.start(JetFile::readerPath(), {path, QStringLiteral("-n"), QString::number(most)});
    EXPECT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(reader.exitCode(), 0);
    // Tag and value frames, as the program sends them.
    std::map<char, int> frames;
    std::string tags;
    const QByteArray out = reader.readAllStandardOutput();
    for (qsizetype at = 0; at + 5 <= out.size();) {
      const quint32 n = quint8(out[at + 1]) | quint8(out[at + 2]) << 8 | quint8(out[at + 3]) << 16 |
                        quint32(quint8(out[at + 4])) << 24;
      ++frames[out[at]];
      tags += out[at];
      at += 5 + qsizetype(n);
    }
    return std::make_pair(frames, tags);
  };
  const qint64 whole = qint64(kRows) * (kColumns + 1);
  const auto [all, allTags] = run(whole);
  EXPECT_EQ(all.at('R'), kRows);
  EXPECT_EQ(all.count('M'), 0u);
  EXPECT_EQ(allTags.back(), 'Z');
  for (const qint64 most : {whole - 1, qint64(kColumns + 1) * 10, qint64(0)}) {
    SCOPED_TRACE(most);
    const auto [cut, tags] = run(most);
    EXPECT_EQ(cut.count('R') ? cut.at('R') : 0, int(most / (kColumns + 1)));
    EXPECT_EQ(cut.count('D') ? cut.at('D') : 0, int(most / (kColumns + 1)) * kColumns);
    EXPECT_EQ(tags.substr(tags.size() - 2), "MZ");
  }
}

TEST_F(JetFileTest, AReaderThatMisbehavesIsADamagedFileAnsweredInTime) {
  // A missing file makes a reader that gets through say so; one that
  // crashes, hangs or grows past its limit never gets that far.
  const QString missing = folder.file(QStringLiteral("无此文件.T16"));
  struct Case {
    const char *how;
    QString error;
  };
  const Case cases[] = {
      {"crash", JetFile::damagedMessage()},
      {"hang", JetFile::damagedMessage()},
      {"grow", JetFile::damagedMessage()},
      // Megabytes of warnings: drained as they come, so the reader ends on
      // its own long before the time limit.
      {"flood", kNotJet},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    if (tq::test::underAsan() && QByteArray(c.how) == "grow")
      continue; // no address-space limit beside the sanitizer's shadow
    qputenv(tq::db::jet_wire::kMisbehave, c.how);
    QElapsedTimer clock;
    clock.start();
    JetFile f;
    EXPECT_FALSE(f.open(missing));
    EXPECT_EQ(f.lastError(), c.error);
    EXPECT_FALSE(f.isOpen());
    EXPECT_LT(clock.elapsed(), QByteArray(c.how) == "hang" ? 6000 : 2500);
  }
  qunsetenv(tq::db::jet_wire::kMisbehave);
  JetFile f;
  EXPECT_FALSE(f.open(missing));
  EXPECT_EQ(f.lastError(), kNotJet);
}

// Damaged files that start as Jet files: each is read or refused with a
// reason, never more; TQ_JET_DAMAGED_FILES asks for a longer run.
TEST_F(JetFileTest, DamagedJetLikeFilesAreReadOrRefused) {
  const int count = qEnvironmentVariableIsSet("TQ_JET_DAMAGED_FILES")
                        ? qEnvironmentVariableIntValue("TQ_JET_DAMAGED_FILES")
                        : 40;
  std::map<QString, int> outcomes;
  for (int i = 0; i < count; ++i) {
    const QString path =
        folder.write(QStringLiteral("damaged.T16"), tq::test::damagedJetLikeFile(quint32(i)));
    JetFile f;
    if (!f.open(path)) {
      ASSERT_FALSE(f.lastError().isEmpty()) << "file " << i;
      ++outcomes[f.lastError()];
      continue;
    }
    ++outcomes[QStringLiteral("read")];
    for (const QString &t : f.tables())
      if (const auto cols = f.columns(t)) {
        QStringList names;
        for (const JetFile::Column &c : *cols)
          names << c.name;
        (void)f.rows(t, names);
      }
  }
  for (const auto &[what, n] : outcomes)
    std::printf("%6d  %s\n", n, qPrintable(what));
}

} // namespace

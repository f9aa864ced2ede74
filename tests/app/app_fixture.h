#pragma once

#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>

namespace tq::test {

// A program folder of its own for each test: the artwork of the built
// program, a fresh account set "账套.P17" and Login.ini naming it; the
// dialog service scripted; the running-copy lock in the folder. Tear-down
// closes the windows and the session.
class AppTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  QString folder() const { return folder_.path(); }
  QString accountSet() const { return accountSet_; }
  // Runs SQL on the test account set through a connection of its own.
  void execOn(const QString &path, const QString &sql, const QVariantList &params = {});
  QVariant scalarOn(const QString &path, const QString &sql, const QVariantList &params = {});
  void writeLoginIni(const QString &text);
  // The login window's fields come from the element library: stops the
  // test where one is missing.
  static void expectLoginElements();

  TempFolder folder_;
  QString accountSet_;
  int programEnds_ = 0; // how often the main page asked to end the program
  std::unique_ptr<ScriptedUi> ui_;
};

} // namespace tq::test

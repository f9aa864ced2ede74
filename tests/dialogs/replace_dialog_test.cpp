/*
 * Drives the find and replace dialog through its own widgets and button press. Both tests fill the
 * boxes, press, then read the request from the dialog's public fields once DialogResult is true.
 * The constructor's flag picks the replace or the find layout.
 */
#include "dialogs/frm_common_replace.h"
#include "support/grab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tq::dialogs;

TEST(ReplaceDialogTest, ReturnsTheRequestOnlyWhenThereIsOne) {
  FrmCommon_Replace dialog(true, {"名称", "地址"});
  tq::test::grabWidget(&dialog, "replace_dialog");
  // Nothing to find and no whole column: the dialog stays.
  dialog.pressButton();
  EXPECT_FALSE(dialog.DialogResult);
  dialog.findText()->setText("甲");
  // Ticking this disables the find box, so the find text is set beforehand and has to survive the
  // switch.
  dialog.wholeColumnBox()->setChecked(true);
  EXPECT_FALSE(dialog.findText()->isEnabled());
  EXPECT_TRUE(dialog.columnBox()->isEnabled());
  dialog.columnBox()->setCurrentText("地址");
  dialog.exactBox()->setChecked(true);
  dialog.pressButton();
  EXPECT_TRUE(dialog.DialogResult);
  EXPECT_EQ(dialog.FindTxt, "甲"); // kept although the box is disabled
  EXPECT_EQ(dialog.ReplaceTxt, "");
  EXPECT_TRUE(dialog.MatchStr);
  EXPECT_TRUE(dialog.ColReplace);
  EXPECT_EQ(dialog.ColStr, "地址");
}

TEST(ReplaceDialogTest, TheFindLayoutHidesTheReplacementControls) {
  FrmCommon_Replace dialog(false, {});
  tq::test::grabWidget(&dialog, "find_dialog");
  EXPECT_EQ(dialog.windowTitle(), "查找");
  // isHidden reports an explicit hide, whether or not the dialog itself is on screen.
  EXPECT_TRUE(dialog.replaceText()->isHidden());
  EXPECT_TRUE(dialog.wholeColumnBox()->isHidden());
  dialog.findText()->setText("x");
  dialog.pressButton();
  EXPECT_TRUE(dialog.DialogResult);
  EXPECT_FALSE(dialog.ColReplace);
}

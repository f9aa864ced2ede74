// The font dialog speaks the templates' names and the program's language.
#include "platform/ui/font_chooser.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(FontChooser, ListsTheTemplatesNamesAndGivesThemBack) {
  QFont initial(QStringLiteral("宋体"));
  initial.setPointSizeF(10.5);
  initial.setBold(true);
  FontChooser dialog(initial);
  // Only the head of the list is compared: the template names must come first and in order,
  // whatever follows them.
  QStringList first;
  for (int i = 0; i < FontChooser::templateFamilies().size(); ++i)
    first << dialog.familyList()->item(i)->text();
  EXPECT_EQ(first, FontChooser::templateFamilies());
  EXPECT_EQ(dialog.familyList()->currentItem()->text(), QStringLiteral("宋体"));
  QStringList styles;
  for (int i = 0; i < dialog.styleList()->count(); ++i)
    styles << dialog.styleList()->item(i)->text();
  // The order matters as well as the words, since a style is picked by its row further down.
  EXPECT_EQ(styles, (QStringList{"常规", "斜体", "粗体", "粗斜体"}));
  EXPECT_EQ(dialog.styleList()->currentItem()->text(), QStringLiteral("粗体"));
  EXPECT_EQ(dialog.sizeBox()->text(), QStringLiteral("10.5"));

  // With nothing touched yet, the dialog must give back the font it was opened with, including the
  // half point in its size.
  QFont chosen = dialog.chosenFont();
  EXPECT_EQ(chosen.family(), QStringLiteral("宋体"));
  EXPECT_TRUE(chosen.bold());
  EXPECT_DOUBLE_EQ(chosen.pointSizeF(), 10.5);

  dialog.familyList()->setCurrentItem(dialog.familyList()->findItems("黑体", Qt::MatchExactly).first());
  // Row 1 is 斜体, italic without bold, so the bold that came with the initial font has to go.
  dialog.styleList()->setCurrentRow(1);
  chosen = dialog.chosenFont();
  EXPECT_EQ(chosen.family(), QStringLiteral("黑体"));
  EXPECT_TRUE(chosen.italic());
  EXPECT_FALSE(chosen.bold());
}

} // namespace
} // namespace tq

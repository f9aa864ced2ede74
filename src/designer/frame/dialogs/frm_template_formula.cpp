/*
 * Shows the formula and code editor window and leaves the text rules to the FormulaEditor it owns.
 * The constructor builds the widgets, opens the editor on the template and fills the text box and
 * the name list from it. Double-clicks and buttons ask the editor for the text to insert and place
 * it at the caret. OK and the closing question both go through saveText(), which hands the box's
 * text to the editor and takes the normalised text back. changed_ records edits since the last
 * load or save and decides whether closing asks first.
 */
#include "designer/frame/dialogs/frm_template_formula.h"

#include "designer/frame/dialogs/rtf_text.h"
#include "platform/db/file_error.h"
#include "platform/db/left_files.h"
#include "platform/ui/small_file.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tq::designer {

namespace {

// The largest RTF file imported.
constexpr qint64 kRtfLimit = 16LL * 1024 * 1024;

QFont songTi() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSizeF(10.5);
  return f;
}

} // namespace

FrmTemplateFormula::FrmTemplateFormula(FormulaEditor::Mode mode, const QString &caption,
                                       const QString &templateName, const QString &elementText,
                                       QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Frm票据打印_模板公式"));
  setWindowTitle(caption);
  setModal(true);
  SetFormIcon(this);

  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("RichTextBox1"));
  text_->setFont(songTi());
  // The window's own popup serves the text box.
  text_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, so the viewport does the mapping; the menu needs
  // a place on the screen.
  connect(text_, &QPlainTextEdit::customContextMenuRequested, this,
          [this](const QPoint &pos) { popup(text_->viewport()->mapToGlobal(pos)); });
  // Tab goes on to the element list, as the list's Tab comes back here.
  text_->setTabChangesFocus(true);

  auto *ops = new QGroupBox(QStringLiteral("运算符"), this);
  ops->setObjectName(QStringLiteral("GroupBox1"));
  auto *opGrid = new QGridLayout(ops);
  auto *conds = new QGroupBox(QStringLiteral("条件"), this);
  conds->setObjectName(QStringLiteral("GroupBox2"));
  auto *condGrid = new QGridLayout(conds);
  // Each button carries its FormulaEditor index in its click handler, its object name and the map
  // behind pushButton1(), so its place in the grid has no bearing on what it inserts.
  auto makeButton = [this](int index, QWidget *parentBox) {
    auto *b = new QPushButton(FormulaEditor::buttonCaption(index), parentBox);
    b->setObjectName(QStringLiteral("PushButton1_%1").arg(index));
    // Without a focus policy of its own a click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, index] { pushButtonClick(index); });
    buttons_.insert(index, b);
    return b;
  };
  const QList<int> opOrder = FormulaEditor::operatorButtons();
  // Three buttons to a row: position 7 goes to row 2, column 1, and the twelve operators fill four
  // rows.
  for (int i = 0; i < opOrder.size(); ++i)
    opGrid->addWidget(makeButton(opOrder[i], ops), i / 3, i % 3);
  // The two IF buttons span both columns because their captions are long; the word operators stand
  // in pairs below.
  condGrid->addWidget(makeButton(21, conds), 0, 0, 1, 2);
  condGrid->addWidget(makeButton(12, conds), 1, 0, 1, 2);
  condGrid->addWidget(makeButton(15, conds), 2, 0);
  condGrid->addWidget(makeButton(16, conds), 2, 1);
  condGrid->addWidget(makeButton(18, conds), 3, 0);
  condGrid->addWidget(makeButton(19, conds), 3, 1);

  auto *names = new QGroupBox(QStringLiteral("控件名称"), this);
  names->setObjectName(QStringLiteral("GroupBox3"));
  list_ = new QListWidget(names);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setFont(songTi());
  // The list is read from the saved template: say so while it is empty.
  auto *unsaved = new QLabel(QStringLiteral("控件列表取自已保存的模板，请先保存模板。"), names);
  unsaved->setObjectName(QStringLiteral("LblUnsaved"));
  unsaved->setWordWrap(true);
  unsaved->hide();
  auto *namesBox = new QVBoxLayout(names);
  namesBox->addWidget(list_);
  namesBox->addWidget(unsaved);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    if (item)
      insertItem(item->text());
  });

  ok_ = new QPushButton(QStringLiteral("确  定"), this);
  ok_->setObjectName(QStringLiteral("BtnOK"));
  ok_->setFocusPolicy(Qt::NoFocus);
  // A QDialog may make an auto-default button its default and press it on Enter; switching this
  // off on both keeps Enter from saving or cancelling.
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("取  消"), this);
  cancel_->setObjectName(QStringLiteral("BtnCancel"));
  cancel_->setFocusPolicy(Qt::NoFocus);
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &FrmTemplateFormula::ok);
  connect(cancel_, &QPushButton::clicked, this, &FrmTemplateFormula::reject);

  auto *lower = new QHBoxLayout;
  lower->addWidget(ops);
  lower->addWidget(conds);
  lower->addWidget(names, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto *main = new QVBoxLayout(this);
  main->addWidget(text_, 1);
  main->addLayout(lower);
  main->addLayout(buttons);
  setTabOrder(text_, list_);
  resize(720, 520);

  // The text and the list exist only after this call, so both widgets are filled below it.
  editor_.open(mode, caption, templateName, elementText);
  text_->setPlainText(editor_.text());
  // 宋体's stand-in draws above its ascent: each line gets room of its own,
  // or the lines touch and the first one's top is cut off.
  const QFontMetrics fm(list_->font());
  for (const QString &item : editor_.items()) {
    auto *li = new QListWidgetItem(item, list_); // plain text: names come from the template
    li->setSizeHint(QSize(fm.horizontalAdvance(item) + 8, fm.height() + 8));
  }
  unsaved->setVisible(list_->count() == 0);
  // Connected after the text was loaded, so that loading does not count as an edit and closing an
  // untouched window asks nothing.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
  changed_ = false;
}

QPushButton *FrmTemplateFormula::pushButton1(int index) const {
  // An index without a button gives a null pointer, the map's default value.
  return buttons_.value(index);
}

void FrmTemplateFormula::insertItem(const QString &item) {
  const QString ins = editor_.insertionFor(item);
  if (ins.isEmpty())
    return;
  QTextCursor c = text_->textCursor();
  // Taken before the insertion, which replaces a selection: with characters 5 to 9 selected the
  // new text starts at 5 and the caret ends at 5 plus its length.
  const int p = c.selectionStart();
  c.insertText(ins);
  c.setPosition(p + int(ins.size()));
  text_->setTextCursor(c);
  // The focus stays in the list, ready for the next name.
  list_->setFocus();
}

void FrmTemplateFormula::pushButtonClick(int index) {
  const FormulaEditor::Insert ins = FormulaEditor::buttonInsert(index);
  if (ins.text.isEmpty())
    return;
  QTextCursor c = text_->textCursor();
  const int p = c.selectionStart();
  c.insertText(ins.text);
  // The offset counts from the start of the inserted text. With the caret at 10, the IF button
  // puts it at 14, inside the inserted lines and not behind them.
  c.setPosition(p + ins.caretOffset);
  text_->setTextCursor(c);
  text_->setFocus();
}

void FrmTemplateFormula::popup(const QPoint &globalPos) {
  QMenu menu(this);
  for (const QString &caption : {QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴")})
    menu.addAction(caption);
  menu.addSeparator();
  menu.addAction(QStringLiteral("导入"));
  menu.addAction(QStringLiteral("导出"));
  // exec() waits for a choice and returns null when the menu is dismissed, in which case nothing
  // happens.
  if (QAction *chosen = menu.exec(globalPos))
    popupCommand(chosen->text());
}

// Commands are picked by caption, so these texts must match those popup() adds; an unknown caption
// does nothing.
void FrmTemplateFormula::popupCommand(const QString &caption) {
  if (caption == QStringLiteral("剪切")) {
    text_->cut();
  } else if (caption == QStringLiteral("复制")) {
    text_->copy();
  } else if (caption == QStringLiteral("粘贴")) {
    // Inserts the clipboard's plain text over the selection, leaving out formatting.
    text_->textCursor().insertText(QApplication::clipboard()->text());
  } else if (caption == QStringLiteral("导入")) {
    const QString path =
        UiService::instance().openFileName(QStringLiteral("导入"), QStringLiteral("RTF 格式(*.rtf)|*.rtf"));
    if (path.isEmpty())
      return;
    const auto bytes = SmallFile::readWhole(path, kRtfLimit);
    if (!bytes) {
      ui::error(QStringLiteral("无法读取文件\"%1\"！").arg(path));
      return;
    }
    // The import replaces the whole text, not just the selection. The textChanged signal then
    // marks the window as changed, so the imported text is saved only through OK or the closing
    // question.
    text_->setPlainText(rtfToText(*bytes));
  } else if (caption == QStringLiteral("导出")) {
    const QString path = UiService::instance().saveFilePath(
        QStringLiteral("导出"), QStringLiteral("RTF 格式(*.rtf)|*.rtf"), fileNameFor(windowTitle()));
    if (path.isEmpty())
      return;
    // Exports what stands in the box, unsaved edits included, and before any normalisation.
    const QByteArray rtf = textToRtf(text_->toPlainText());
    if (const db::WriteFailure failed = db::writeWholeFile(path, rtf.constData(), rtf.size())) {
      ui::error(QStringLiteral("导出失败：%1").arg(db::fileErrorText(failed.err, failed.where)));
      return;
    }
    ui::info(QStringLiteral("导出\"%1\"成功！").arg(path));
  }
}

bool FrmTemplateFormula::saveText() {
  const QString typed = text_->toPlainText();
  if (!editor_.save(typed))
    return false;
  if (editor_.text() != typed) {
    // Keep the caret where it was: the normalisation never changes lengths.
    const int pos = text_->textCursor().position();
    text_->setPlainText(editor_.text());
    QTextCursor c = text_->textCursor();
    c.setPosition(pos);
    text_->setTextCursor(c);
  }
  // Must come after the text is put back, since setPlainText() fires textChanged and sets the flag
  // again.
  changed_ = false;
  return true;
}

void FrmTemplateFormula::ok() {
  // A failed save keeps the window open with the typed text, so it can be tried again.
  if (saveText())
    QDialog::done(Accepted);
}

// Esc and the window's close button arrive here too, through QDialog. After a successful save the
// window still closes with the Rejected code, so a caller learns of the save from DialogResult()
// and not from the code exec() returns.
void FrmTemplateFormula::reject() {
  if (changed_) {
    switch (UiService::instance().messageBox(QStringLiteral("是否保存对数据更改？"), MsgButtons::YesNoCancel,
                                             MsgIcon::Question)) {
    case MsgAnswer::Yes:
      if (!saveText())
        return; // not saved: the window stays open
      break;
    case MsgAnswer::No:
      editor_.DialogResult = false;
      break;
    // Cancel, or another answer, returns before the base call and the window stays open.
    default:
      return;
    }
  }
  QDialog::reject();
}

} // namespace tq::designer

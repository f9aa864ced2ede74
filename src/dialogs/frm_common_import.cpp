/*
 * Runs a three-page import wizard over one ImportLogic, which holds the targets, their sources and
 * the report. A path that names a file opens the workbook, and showSheet and fillMapping then
 * redraw the widgets from the logic. Choices in the mapping boxes go back only through
 * readMapping, so matching and checking call it first. nextStep decides by the current page and,
 * on the last page, by the button's text. The caller has to set the targets before start.
 */
#include "dialogs/frm_common_import.h"

#include "platform/ui/ui_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>

#include <algorithm>

namespace tq::dialogs {

// The reference to db is kept for a later new-table import, so the database must outlive the
// dialog. Everything sits at fixed pixels: the pages take the top 339 of 380, and the buttons
// stand below them from 346 to 372.
FrmCommon_Import::FrmCommon_Import(db::Database &db, QWidget *parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("Frm公共_导入"));
  setWindowTitle(QStringLiteral("导入数据"));
  setFixedSize(562, 380);
  pages_ = new QStackedWidget(this);
  pages_->setGeometry(0, 0, 562, 339);

  // Page 1: the file.
  auto *p1 = new QWidget;
  auto *label1 = new QLabel(QStringLiteral("选择导入文件："), p1);
  label1->move(19, 14);
  path_ = new QLineEdit(p1);
  path_->setGeometry(110, 10, 400, 24);
  auto *browse = new QPushButton(QStringLiteral("..."), p1);
  browse->setGeometry(512, 10, 28, 24);
  // The skin's side padding would leave room for one dot only.
  browse->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 0px; }"));
  auto *g1 = new QGroupBox(QStringLiteral("导入表格"), p1);
  g1->setGeometry(12, 40, 538, 295);
  header_ = new QCheckBox(QStringLiteral("第一行包含列标题"), g1);
  header_->move(8, 20);
  auto *label2 = new QLabel(QStringLiteral("电子表格文件包含多个工作表，请选择合适的工作表用来导入："), g1);
  label2->move(170, 22);
  pages_->addWidget(p1);

  // Page 2: mode, rows and mapping.
  auto *p2 = new QWidget;
  auto *g2 = new QGroupBox(QStringLiteral("工作表"), p2);
  g2->setGeometry(12, 4, 538, 148);
  auto *g4 = new QGroupBox(QStringLiteral("导入方式"), p2);
  g4->setGeometry(12, 156, 250, 56);
  auto *modes = new QHBoxLayout(g4);
  auto *modeGroup = new QButtonGroup(this);
  const QStringList modeNames{QStringLiteral("追加导入"), QStringLiteral("覆盖导入"),
                              QStringLiteral("建表导入")};
  // The button ids equal the indexes in modes_. nextStep tests modes_[2] for a new table and
  // passes the state of modes_[1] to runImport, so plain appending arrives there as false.
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(modeNames.at(i));
    modes->addWidget(modes_[i]);
    modeGroup->addButton(modes_[i], i);
  }
  modes_[0]->setChecked(true);
  auto *g5 = new QGroupBox(QStringLiteral("导入内容"), p2);
  g5->setGeometry(12, 216, 250, 118);
  // Both buttons have the parent g5, so Qt keeps them exclusive: choosing one switches the other
  // off, and the toggled signal of part_ then enables or disables the row boxes.
  all_ = new QRadioButton(QStringLiteral("全部"), g5);
  all_->move(12, 24);
  all_->setChecked(true);
  part_ = new QRadioButton(QStringLiteral("部分"), g5);
  part_->move(12, 54);
  partBox_ = new QWidget(g5);
  partBox_->setGeometry(12, 80, 230, 28);
  auto *range = new QHBoxLayout(partBox_);
  range->setContentsMargins(0, 0, 0, 0);
  // Up-down boxes, capped at the sheet's last used row.
  first_ = new QSpinBox;
  last_ = new QSpinBox;
  for (QSpinBox *box : {first_, last_}) {
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    box->setRange(0, 0);
  }
  range->addWidget(new QLabel(QStringLiteral("第")));
  range->addWidget(first_);
  range->addWidget(new QLabel(QStringLiteral("行至")));
  range->addWidget(last_);
  range->addWidget(new QLabel(QStringLiteral("行")));
  partBox_->setEnabled(false);
  mapGroup_ = new QGroupBox(QStringLiteral("导入参照关系"), p2);
  mapGroup_->setGeometry(270, 156, 280, 178);
  mapping_ = new QTableWidget(0, 2, mapGroup_);
  mapping_->setGeometry(8, 20, 264, 150);
  mapping_->setHorizontalHeaderLabels({QStringLiteral("表格列名"), QStringLiteral("工作表列名")});
  mapping_->verticalHeader()->hide();
  mapping_->setColumnWidth(0, 120);
  mapping_->horizontalHeader()->setStretchLastSection(true);
  mapping_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pages_->addWidget(p2);

  // Page 3: the report.
  auto *p3 = new QWidget;
  auto *g6 = new QGroupBox(QStringLiteral("导入报告"), p3);
  g6->setGeometry(12, 4, 538, 300);
  report_ = new QListWidget(g6);
  report_->setGeometry(8, 20, 522, 272);
  progress_ = new QProgressBar(p3);
  progress_->setGeometry(12, 310, 538, 20);
  pages_->addWidget(p3);

  // The workbook view lies on the form and moves between pages 1 and 2.
  sheets_ = new QTabBar(this);
  // Like the tabs, the view is a later sibling of pages_ and so lies above it. That is why
  // showPage has to hide both on the report page.
  view_ = new QTableWidget(this);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->verticalHeader()->setDefaultSectionSize(20);

  match_ = new QPushButton(QStringLiteral("匹配列名"), this);
  previous_ = new QPushButton(QStringLiteral("上一步"), this);
  next_ = new QPushButton(QStringLiteral("下一步"), this);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  // Four buttons at a step of 84 start at 562 - 336 = 226, and the last ends at 478 + 79 = 557. A
  // hidden button leaves its gap, so the others keep their places.
  int x = 562 - 4 * 84;
  for (QPushButton *b : {match_, previous_, next_, cancel}) {
    b->setGeometry(x, 346, 79, 26);
    x += 84;
  }
  next_->setEnabled(false);

  connect(browse, &QPushButton::clicked, this, &FrmCommon_Import::browse);
  connect(path_, &QLineEdit::textChanged, this, &FrmCommon_Import::pathChanged);
  // The boxes are read before the switch because showSheet ends in fillMapping, which refills them
  // from logic_.sources and would drop picks not yet stored.
  connect(header_, &QCheckBox::clicked, this, [this](bool on) {
    readMapping();
    logic_.setHeaderOption(on);
    showSheet();
  });
  connect(sheets_, &QTabBar::currentChanged, this, [this](int i) {
    logic_.setDisplayedSheet(i);
    showSheet();
  });
  // Id 2 builds a new table, and nextStep then skips checkMapping, so the mapping controls are
  // disabled for it.
  connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
    const bool mapped = id != 2;
    mapping_->setEnabled(mapped);
    match_->setEnabled(mapped);
    mapGroup_->setEnabled(mapped);
  });
  connect(part_, &QRadioButton::toggled, partBox_, &QWidget::setEnabled);
  connect(match_, &QPushButton::clicked, this, [this] {
    readMapping();
    logic_.MatchColumns();
    fillMapping();
  });
  connect(previous_, &QPushButton::clicked, this, &FrmCommon_Import::previousStep);
  connect(next_, &QPushButton::clicked, this, &FrmCommon_Import::nextStep);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  showPage(0);
}

// Gives every target an empty source, so that both lists have the same length and readMapping can
// store by index. Calling it again drops the mapping made so far.
void FrmCommon_Import::start() {
  logic_.sources = QStringList();
  for (int i = 0; i < logic_.targets.size(); ++i)
    logic_.sources << QString();
  fillMapping();
}

int FrmCommon_Import::page() const {
  return pages_->currentIndex();
}

// The button text is reset for the first two pages only. The report page has two possible texts,
// so its callers set them after this call.
void FrmCommon_Import::showPage(int page) {
  pages_->setCurrentIndex(page);
  match_->setVisible(page == 1);
  previous_->setVisible(page > 0);
  sheets_->setVisible(page < 2);
  view_->setVisible(page < 2);
  if (page == 0) {
    sheets_->setGeometry(19, 258 + 82 - 24, 521, 22);
    view_->setGeometry(19, 82 + 8, 521, 249 - 30);
    // This move gives the final place: the view starts at 90 and is 219 high, so the tabs begin
    // right under it at 309. Their size comes from the setGeometry above.
    sheets_->move(19, 82 + 8 + 249 - 30);
  } else if (page == 1) {
    view_->setGeometry(19, 24, 521, 100);
    sheets_->setGeometry(19, 124, 521, 22);
  }
  if (page < 2)
    next_->setText(QStringLiteral("下一步"));
}

void FrmCommon_Import::browse() {
  const QString file = UiService::instance().openFileName(QStringLiteral("打开"),
                                                          QStringLiteral("Excel 97-2003 文件(*.xls)|*.xls"));
  const QString name = QFileInfo(file).fileName();
  if (file.isEmpty() || name == QStringLiteral("*.xls") || name == QStringLiteral("*.xlsx"))
    return;
  // The file is loaded through textChanged, which setText emits only for a different text. Picking
  // the same path again therefore does not reload it.
  path_->setText(file);
}

void FrmCommon_Import::pathChanged() {
  // This runs at every edit of the path. Switching the button off first means that each early
  // return leaves it off, as with a half-typed path or a workbook that does not open.
  next_->setEnabled(false);
  const QString path = path_->text();
  if (!QFileInfo(path).isFile())
    return;
  if (!logic_.OpenWorkbook(path))
    return;
  next_->setEnabled(true);
  logic_.detectHeader();
  {
    const QSignalBlocker block(header_);
    header_->setChecked(logic_.headerOption());
  }
  {
    // Removing and adding tabs changes the current index. Unblocked, each change would reach
    // setDisplayedSheet with a passing index and redraw the view; showSheet below does it once.
    const QSignalBlocker block(sheets_);
    while (sheets_->count() > 0)
      sheets_->removeTab(0);
    for (int i = 0; i < logic_.sheetCount(); ++i)
      sheets_->addTab(logic_.sheetName(i));
    sheets_->setCurrentIndex(logic_.displayedSheet());
  }
  showSheet();
}

void FrmCommon_Import::showSheet() {
  const QStringList headers = logic_.headers();
  view_->clear();
  view_->setColumnCount(int(headers.size()));
  view_->setRowCount(logic_.rowCount());
  view_->setHorizontalHeaderLabels(headers);
  // The logic counts rows and columns from 1 and the table from 0, so cell (1, 1) becomes item (0,
  // 0).
  for (int r = 1; r <= logic_.rowCount(); ++r)
    for (int c = 1; c <= headers.size(); ++c)
      view_->setItem(r - 1, c - 1, new QTableWidgetItem(logic_.text(r, c)));
  const int rows = logic_.rowCount();
  // The range is set before the values because a spin box clamps to it. A sheet of 5 rows gives 1
  // to 5, an empty one 0 to 0.
  for (QSpinBox *box : {first_, last_})
    box->setRange(std::min(1, rows), rows);
  first_->setValue(logic_.firstRow.toInt());
  last_->setValue(logic_.lastRow.toInt());
  fillMapping();
}

void FrmCommon_Import::fillMapping() {
  mapping_->setRowCount(int(logic_.targets.size()));
  const QStringList choices = logic_.sourceChoices();
  for (int k = 0; k < logic_.targets.size(); ++k) {
    mapping_->setItem(k, 0, new QTableWidgetItem(logic_.targets.at(k)));
    // The boxes are kept and refilled: a replaced cell widget lingers until
    // the event loop deletes it.
    auto *box = qobject_cast<QComboBox *>(mapping_->cellWidget(k, 1));
    if (!box) {
      box = new QComboBox;
      mapping_->setCellWidget(k, 1, box);
    }
    box->clear();
    box->addItems(choices);
    const QString source = logic_.sources.value(k);
    // addItems selects the first entry of an emptied box, which readMapping would take for a
    // choice. With -1 set first, a source missing from the choices also stays unselected, since
    // setCurrentText finds no match.
    box->setCurrentIndex(-1);
    if (!source.isEmpty())
      box->setCurrentText(source);
  }
}

void FrmCommon_Import::readMapping() {
  // Stopping at the shorter of table and sources keeps the index in range. A box without a
  // selection is stored as an empty string, which fillMapping shows as no selection again.
  for (int k = 0; k < mapping_->rowCount() && k < logic_.sources.size(); ++k)
    if (auto *box = qobject_cast<QComboBox *>(mapping_->cellWidget(k, 1)))
      logic_.sources[k] = box->currentIndex() < 0 ? QString() : box->currentText();
}

void FrmCommon_Import::nextStep() {
  if (page() == 0) {
    // Picks from an earlier visit to the mapping page are stored before matching, because
    // fillMapping then overwrites the boxes from the logic.
    readMapping();
    logic_.MatchColumns();
    fillMapping();
    showPage(1);
    return;
  }
  if (page() == 1) {
    readMapping();
    if (modes_[2]->isChecked()) {
      const std::optional<QString> name = UiService::instance().inputBox(QStringLiteral("新增表名称："), QStringLiteral("新增表"));
      // No name keeps the user on this page, where nothing has been made.
      const qsizetype before = logic_.report.size();
      if (!name || !logic_.newTableImport(db_, *name))
        return;
      if (logic_.report.size() == before) {
        accept();
        return;
      }
      // Rows were left out: the report names them before the new table opens.
      showPage(2);
      // This has to follow showPage(2), which makes the button visible. The new table exists by
      // now, so the way back to the mapping page is closed.
      previous_->hide();
      showDone(before);
      return;
    }
    if (!logic_.checkMapping())
      return;
    showPage(2);
    // The text is also the state of the last page: the next press runs the import with this one
    // and closes the dialog with "完成".
    next_->setText(QStringLiteral("开始导入"));
    return;
  }
  if (next_->text() == QStringLiteral("完成")) {
    accept();
    return;
  }
  logic_.firstRow = QString::number(first_->value());
  logic_.lastRow = QString::number(last_->value());
  const qsizetype before = logic_.report.size();
  // With minimum and maximum both 0, Qt draws a busy bar; showDone makes it 1 of 1, a full bar.
  progress_->setMaximum(0);
  progress_->setValue(0);
  if (!logic_.runImport(modes_[1]->isChecked()))
    return;
  showDone(before);
}

// Lists only the lines the latest run added: with 3 lines before and 5 after, it adds those at
// indexes 3 and 4. The list is not cleared, so a further run's lines follow the earlier ones.
void FrmCommon_Import::showDone(qsizetype reportBefore) {
  for (qsizetype i = reportBefore; i < logic_.report.size(); ++i)
    report_->addItem(logic_.report.at(i));
  progress_->setMaximum(1);
  progress_->setValue(1);
  next_->setText(QStringLiteral("完成"));
}

void FrmCommon_Import::previousStep() {
  if (page() == 1) {
    // Storing the picks here lets a refill caused on the first page, by another sheet or file,
    // start from them.
    readMapping();
    showPage(0);
  } else if (page() == 2) {
    showPage(1);
  }
}

} // namespace tq::dialogs

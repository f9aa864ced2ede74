/*
 * A dialog that lists online templates and starts a download when a cell is clicked. logic_ holds
 * the list, does the loading and the downloads and reports back through signals; the dialog shows
 * its sheet, forwards clicks and displays its status text. Building the dialog loads nothing:
 * Load() or the reload button starts that. While logic_ is handling a download, a request to close
 * is put off until downloadHandled arrives.
 */
#include "library/frm_bill_online_templates.h"

#include "platform/controls/sheet_view.h"
#include "platform/ui/cursor_file.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

using library::OnlineTemplates;

FrmBill_OnlineTemplates::FrmBill_OnlineTemplates(db::Database &db, QWidget *parent)
    : QDialog(parent), logic_(db) {
  setObjectName(windowName());
  setWindowTitle(QStringLiteral("云端在线模板"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  SetFormIcon(this);
  resize(720, 460);

  fpSpread1_ = new SheetView(this);
  fpSpread1_->setObjectName(QStringLiteral("fpSpread1"));
  fpSpread1_->setSourceModel(logic_.sheet());
  fpSpread1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Like the spreadsheet it stands for: the current cell is framed, never
  // painted over, so the download cells keep their colours.
  fpSpread1_->setSelectionMode(QAbstractItemView::NoSelection);
  fpSpread1_->setDefaultRowHeightTwips(600);
  fpSpread1_->setColumnWidthTwips(OnlineTemplates::NameColumn, 3900);
  fpSpread1_->setColumnWidthTwips(OnlineTemplates::UpdatedColumn, 2100);
  fpSpread1_->setColumnWidthTwips(OnlineTemplates::SizeColumn, 2100);
  fpSpread1_->setColumnWidthTwips(OnlineTemplates::DownloadColumn, 1900);
  fpSpread1_->horizontalHeader()->setStretchLastSection(true);
  handCursor_ = loadCursorFile(ProgramFolder::resolve(QStringLiteral("Bin\\hand.cur")))
                    .value_or(QCursor(Qt::PointingHandCursor));
  // Without tracking, move events come only while a button is held, and the hand would not appear
  // on plain hovering. They go to the viewport, not the view itself, so the filter sits there too.
  fpSpread1_->viewport()->setMouseTracking(true);
  fpSpread1_->viewport()->installEventFilter(this);
  // Shown rows may differ from the model's rows, so a click is mapped to its source row here, and
  // a row reported by logic_ is mapped back with shownRow below.
  connect(fpSpread1_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex &i) { logic_.clickCell(fpSpread1_->sourceRow(i.row()), i.column()); });

  label1_ = new QLabel(QStringLiteral("正在加载..."), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setTextFormat(Qt::PlainText);
  connect(&logic_, &OnlineTemplates::statusTextChanged, label1_, &QLabel::setText);

  btnOK_ = new QPushButton(QStringLiteral("重新加载"), this);
  btnOK_->setObjectName(QStringLiteral("BtnOK"));
  btnCancel_ = new QPushButton(QStringLiteral("取  消"), this);
  btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
  for (QPushButton *b : {btnOK_, btnCancel_}) {
    // Keeps Enter from pressing one of the buttons through the dialog's auto-default rule.
    b->setAutoDefault(false);
    b->setFixedSize(90, 28);
  }
  connect(btnOK_, &QPushButton::clicked, &logic_, &OnlineTemplates::LoadTemplateList);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(label1_);
  bottom->addStretch();
  bottom->addWidget(btnOK_);
  bottom->addWidget(btnCancel_);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fpSpread1_, 1);
  layout->addLayout(bottom);

  connect(&logic_, &OnlineTemplates::downloadHandled, this, [this](int row) {
    // A row outside the sheet moves no active cell but still lets a pending close go through.
    if (row >= 0 && row < logic_.sheet()->rowCount())
      fpSpread1_->setActiveCell(fpSpread1_->shownRow(row), OnlineTemplates::DownloadColumn);
    // The second half of done(): the kept result is delivered once no download is being handled.
    // QDialog::done is called directly, past the override.
    if (closePending_ && !logic_.handlingDownload())
      QDialog::done(pendingResult_);
  });
}

void FrmBill_OnlineTemplates::Load() {
  // Set before the load starts, so that a status text sent during it is not overwritten.
  label1_->setText(QStringLiteral("正在加载..."));
  logic_.LoadTemplateList();
}

void FrmBill_OnlineTemplates::showEvent(QShowEvent *event) {
  // A fresh visit: nothing imported yet.
  logic_.ResultText.clear();
  QDialog::showEvent(event);
}

// The cancel button and the window's close box both arrive here through reject(). During a
// download the result is kept, the latest one if asked twice, and the dialog stays open.
void FrmBill_OnlineTemplates::done(int r) {
  if (logic_.handlingDownload()) {
    closePending_ = true;
    pendingResult_ = r;
    return;
  }
  QDialog::done(r);
}

bool FrmBill_OnlineTemplates::eventFilter(QObject *watched, QEvent *event) {
  // A hand over the download cells, which take clicks: the program's own
  // cursor when it ships one, else the desktop's.
  if (watched == fpSpread1_->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    const QModelIndex index = fpSpread1_->indexAt(at);
    if (index.isValid() && index.column() == OnlineTemplates::DownloadColumn) {
      fpSpread1_->viewport()->setCursor(handCursor_);
    } else {
      fpSpread1_->viewport()->unsetCursor();
    }
  }
  // The event goes on after the cursor change, so the view still handles the mouse itself.
  return QDialog::eventFilter(watched, event);
}

} // namespace tq

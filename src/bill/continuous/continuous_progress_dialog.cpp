#include "bill/continuous/continuous_progress_dialog.h"

#include "bill/continuous/continuous_print_job.h"
#include "bill/continuous/continuous_progress_bar.h"
#include "platform/ui/program_folder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace tq::bill {

namespace {

// The run's text, one line as high as its longest text needs. The text
// changes with every percentage; outside the dialog's layout a new text
// repaints the line and lays nothing out again.
class TextLine : public QWidget {
public:
  explicit TextLine(QWidget *parent) : QWidget(parent), label_(new QLabel(QStringLiteral(" "), this)) {
    label_->setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QLabel *label() const { return label_; }
  QSize sizeHint() const override {
    if (!hint_.isValid()) {
      // Measured as the label shows it once polished, for the widest text
      // a run shows.
      label_->ensurePolished();
      const QString shown = label_->text();
      label_->setText(QStringLiteral("正在设置纸张... 100%"));
      hint_ = label_->sizeHint();
      label_->setText(shown);
      hint_ = hint_.expandedTo(label_->sizeHint());
    }
    return hint_;
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void resizeEvent(QResizeEvent *) override { label_->setGeometry(rect()); }
  void changeEvent(QEvent *event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
      hint_ = QSize();
      updateGeometry();
    }
  }

private:
  QLabel *label_;
  mutable QSize hint_;
};

// Where PreView.ico is, found without regard to case.
QString pictureFile() {
  return ProgramFolder::resolveIn(ProgramFolder::resolve(QStringLiteral("Bin")),
                                  QStringLiteral("PreView.ico"));
}

// The dialog's picture: PreView.ico of the program folder, or the style's
// own without it. A dialog opens for every run; the picture is made again
// only when the file (or, without it, the style) is no longer what it was.
QPixmap picture(QStyle *style) {
  struct Made {
    QString file;
    QDateTime modified;
    qint64 size = -1;
    QPointer<QStyle> style;
    bool operator==(const Made &o) const {
      return file == o.file && modified == o.modified && size == o.size && style == o.style;
    }
  };
  static std::optional<Made> made;
  static QPixmap kept;
  const QString file = pictureFile();
  const QFileInfo info(file);
  const Made now = info.isFile() ? Made{file, info.lastModified(), info.size(), nullptr}
                                 : Made{QString(), QDateTime(), -1, style};
  if (!made || !(*made == now)) {
    const QIcon icon = info.isFile() ? QIcon(file) : style->standardIcon(QStyle::SP_FileDialogContentsView);
    kept = icon.pixmap(32, 32);
    made = now;
  }
  return kept;
}

} // namespace

ContinuousProgressDialog::ContinuousProgressDialog(ContinuousPrintJob &job, QWidget *parent)
    : QDialog(parent), job_(job) {
  setObjectName(QStringLiteral("TaskDialog1"));
  setWindowTitle(QStringLiteral("生成连续套打"));
  setModal(true);
  setMinimumWidth(380);

  auto *icon = new QLabel(this);
  icon->setPixmap(picture(style()));
  auto *line = new TextLine(this);
  text_ = line->label();
  bar_ = new ContinuousProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  // The text above says the percentage; the bar shows only how far.
  bar_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("取  消"), this);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto *top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  auto *right = new QVBoxLayout;
  right->addWidget(line);
  right->addWidget(bar_);
  top->addLayout(right, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  auto *all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);

  timer_ = new QTimer(this);
  timer_->setInterval(0);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &ContinuousProgressDialog::tick);
}

void ContinuousProgressDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (incomplete_ && !stepping_)
    timer_->start();
}

void ContinuousProgressDialog::tick() {
  if (stepping_ || !incomplete_)
    return;
  // No further tick while this step works (it may show a message box).
  timer_->stop();
  stepping_ = true;
  // Steps that change nothing shown run on in the same turn of the event
  // loop, for a moment at most, so that 取消 is still taken at once.
  QElapsedTimer turn;
  turn.start();
  ContinuousPrintJob::Tick t;
  do
    t = job_.GenerateStep();
  while (t == ContinuousPrintJob::Tick::Running && job_.barPosition() == position_ &&
         job_.text() == text_->text() && turn.elapsed() < kTurnMilliseconds);
  stepping_ = false;
  text_->setText(job_.text());
  position_ = job_.barPosition();
  // Every percentage is told in the text; the bar, which repaints itself at
  // once on each new value, moves at most every kBarMilliseconds (a short
  // run would otherwise spend a tenth of its time painting it). Between
  // moves it keeps showing where it last stood, also when the dialog is
  // uncovered or grabbed.
  if (!barPainted_.isValid() || barPainted_.elapsed() >= kBarMilliseconds ||
      t != ContinuousPrintJob::Tick::Running) {
    bar_->setValue(position_);
    barPainted_.start();
  }
  if (t == ContinuousPrintJob::Tick::Running) {
    if (isVisible())
      timer_->start();
    return;
  }
  incomplete_ = t != ContinuousPrintJob::Tick::Done;
  if (incomplete_)
    reject();
  else
    accept();
}

} // namespace tq::bill

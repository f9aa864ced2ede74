#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tq::bill {

class ContinuousPrintJob;

// The run's progress dialog ("生成连续套打"): a text, a bar and 取消. A timer
// drives the run one step per tick and is stopped while a step works, so
// that a message a step shows never lets a further step start. The dialog
// closes when the run ends or fails, or when the user cancels it.
class ContinuousProgressDialog : public QDialog {
  Q_OBJECT

public:
  explicit ContinuousProgressDialog(ContinuousPrintJob &job, QWidget *parent = nullptr);

  // True until the run's last step is done: after a failure or a cancel.
  bool JobIncomplete() const { return incomplete_; }
  QTimer *timer() const { return timer_; }
  QLabel *textLabel() const { return text_; }
  QProgressBar *bar() const { return bar_; }
  QPushButton *cancelButton() const { return cancel_; }

  // One tick: the run's next step, then the timer goes on unless the run
  // ended. Public so that a test can step without waiting.
  void tick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  static constexpr qint64 kTurnMilliseconds = 15;
  static constexpr qint64 kBarMilliseconds = 40;
  ContinuousPrintJob &job_;
  QLabel *text_ = nullptr;
  QProgressBar *bar_ = nullptr;
  QPushButton *cancel_ = nullptr;
  QTimer *timer_ = nullptr;
  bool incomplete_ = true;
  bool stepping_ = false;
  int position_ = 0;         // the run's bar position, shown or not yet
  QElapsedTimer barPainted_; // since the bar last moved
};

} // namespace tq::bill

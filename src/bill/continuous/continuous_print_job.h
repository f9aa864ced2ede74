#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tq {
class PagePlan;
class QrAhead;
class PreviewEngine;
} // namespace tq

namespace tq::bill {

class ContinuousPrint;

// One continuous run, as a stepper: each GenerateStep does one step, so
// that a progress dialog can drive it from a timer and the user can stop it
// between steps. Steps: the printer scheme (-3), the paper form (-2), the
// canvas and the document (-1), then one step per record; the tick after
// the last record ends the run.
//
// A record whose template code cancels in BeforePrint gets no page, and the
// run goes on with the next record: the preview holds the composed pages
// only, numbered without gaps.
class ContinuousPrintJob {
public:
  enum class Range { All, Part, Selected }; // 全部, 部分, 选定

  struct Settings {
    QString printer;
    double error = 0; // continuous-paper error, mm
    Range range = Range::All;
    int first = 1; // 部分: first and last row, from 1
    int last = 0;
    QList<int> selectedRows; // 选定: positions in the record set, from 0
    // Threads making the QR symbols of the records ahead; -1 as many as
    // the machine spares, 0 makes every one as its record is laid out.
    int codeWorkers = -1;
  };

  // The checks of 预览 over the texts the window holds; nullopt after the
  // user has been told what is wrong.
  static std::optional<Settings> check(Range range, const QString &firstText, const QString &lastText,
                                       const QString &printer, const QStringList &installedPrinters,
                                       int recordCount);

  ContinuousPrintJob(ContinuousPrint &print, PreviewEngine &engine, Settings settings);
  // A run cancelled or failed after it began composing lets its pages go
  // (and the page file with them): no preview shows them.
  ~ContinuousPrintJob();
  ContinuousPrintJob(const ContinuousPrintJob &) = delete;
  ContinuousPrintJob &operator=(const ContinuousPrintJob &) = delete;

  enum class Tick {
    Running,
    Done,   // every record was handled; the preview may open
    Failed, // the run ended early (told to the user); no preview
  };
  Tick GenerateStep();

  int JobStep() const { return step_; }
  // The records of the run (N).
  int PageTotal() const { return settings_.range == Range::Selected ? int(picked_.size()) : count_; }
  int composedPages() const { return composed_; }
  // What the progress dialog shows.
  QString text() const { return text_; }
  int barPosition() const { return bar_; }
  bool JobIncomplete() const { return incomplete_; }

  // The progress of page i of n: 20 plus the whole part of i / n × 90, at
  // most 100.
  static int pagePercent(int i, int n);

  static QString notNumericFirstText() { return QStringLiteral("起始行须为数字！"); }
  static QString notNumericLastText() { return QStringLiteral("终止行须为数字！"); }
  static QString firstAfterLastText() { return QStringLiteral("起始行须小于终止行！"); }
  static QString noPrinterText() { return QStringLiteral("系统上所有可用打印机检测不到当前设置的打印机！"); }
  static QString outsideRangeText(int recordCount);

  // How many records ahead of the one being laid out have their QR
  // symbols made on worker threads; half of them are asked for at once, so
  // that the workers wake seldom.
  static constexpr int kCodesAhead = 512;
  // The symbols being made ahead while the run goes; null once it ended.
  const QrAhead *codesAhead() const { return ahead_.get(); }
  // The code elements' symbols the run took made ahead, and those it made
  // as their records were laid out (also the ones it was not asked for).
  long long codesTakenAhead() const;
  long long codesMissedAhead() const;

private:
  bool schemeStep();
  bool paperStep();
  void documentStep();
  void pageStep(int i);
  std::unique_ptr<PagePlan> makePlan() const;
  void offerCodesAhead(int i);
  void endCodesAhead();

  ContinuousPrint &print_;
  PreviewEngine &engine_;
  Settings settings_;
  // The canvas's printed elements, made ready for every page at the first.
  std::unique_ptr<PagePlan> plan_;
  // The record of page i: from_ + i, or for 选定 picked_[i].
  int positionOf(int i) const { return settings_.range == Range::Selected ? picked_.at(i) : from_ + i; }
  int from_ = 0;
  int count_ = 0;
  QList<int> picked_;
  int step_ = -3;
  int composed_ = 0;
  QString text_;
  int bar_ = 0;
  bool incomplete_ = true;
  std::unique_ptr<QrAhead> ahead_;
  int offeredTo_ = 0; // pages before this one had their codes offered
  long long codesTaken_ = 0; // of the component the run ended
  long long codesMissed_ = 0;
};

} // namespace tq::bill

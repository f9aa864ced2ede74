#pragma once

#include "data/opener.h"

#include <QList>

namespace tq::test {

// An opener for tests: records every request and answers from a queue (no
// answer when the queue is empty). Installs itself while it lives.
class FakeOpener : public data::Opener {
public:
  FakeOpener() { previous_ = setInstance(this); }
  ~FakeOpener() override { setInstance(previous_); }

  void queueAnswer(const data::OpenAnswer &answer) { answers_ << answer; }
  const QList<data::OpenRequest> &requests() const { return requests_; }

protected:
  data::OpenAnswer openWindow(const data::OpenRequest &request) override {
    requests_ << request;
    return answers_.isEmpty() ? data::OpenAnswer() : answers_.takeFirst();
  }

private:
  Opener *previous_ = nullptr;
  QList<data::OpenRequest> requests_;
  QList<data::OpenAnswer> answers_;
};

} // namespace tq::test

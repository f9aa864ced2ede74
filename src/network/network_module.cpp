// The program's network module: web requests on Qt's network library, in a
// shared library of its own that the program opens on the first request
// (platform/net/http_client.h), so that a start loads none of it.
#include "platform/net/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

using tq::net::HttpClient;
using tq::net::HttpReply;
using tq::net::HttpRequest;

class Request : public HttpRequest {
public:
  Request(QNetworkReply *reply, qint64 maxBytes, HttpClient::Done done)
      : reply_(reply), maxBytes_(maxBytes), done_(std::move(done)) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this](qint64 received, qint64) {
      if (received > maxBytes_ && reply_) {
        tooLarge_ = true;
        reply_->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { finished(); });
  }
  ~Request() override {
    if (reply_) {
      reply_->disconnect();
      reply_->abort();
      reply_->deleteLater();
    }
  }

private:
  void finished() {
    QNetworkReply *const reply = reply_.data();
    if (!reply)
      return;
    reply_ = nullptr;
    reply->disconnect();
    reply->deleteLater();
    HttpReply r;
    r.error = reply->error() != QNetworkReply::NoError;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    r.contentLength = known ? length : -1;
    r.tooLarge = tooLarge_ || reply->bytesAvailable() > maxBytes_;
    if (!r.tooLarge)
      r.body = reply->readAll();
    // The caller may let this request go from its callback: nothing of it
    // is touched afterwards.
    HttpClient::Done done = std::move(done_);
    if (done)
      done(r);
  }

  QPointer<QNetworkReply> reply_;
  qint64 maxBytes_;
  bool tooLarge_ = false;
  HttpClient::Done done_;
};

class Client : public QObject, public HttpClient {
public:
  Client() : QObject(QCoreApplication::instance()) {
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  std::unique_ptr<HttpRequest> get(const QUrl &url, int timeoutMs, qint64 maxBytes, Done done) override {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return std::make_unique<Request>(network_.get(request), maxBytes, std::move(done));
  }

private:
  QNetworkAccessManager network_;
};

} // namespace

// The one client, made on the first call (after the application object, on
// its thread) and gone with the application.
extern "C" __attribute__((visibility("default"))) HttpClient *tq_network_client_v1() {
  static QPointer<Client> client;
  if (!client && QCoreApplication::instance())
    client = new Client;
  return client.data();
}

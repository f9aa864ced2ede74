#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Web requests go through the program's network module, a shared library
// beside the executable (lib/libtq_network.so) that is opened the first time
// a request is made: Qt's network library and the Kerberos, proxy and
// resolver libraries it brings are then kept out of every start. The types
// here are the whole contract between the program and the module; they are
// defined in this header alone, so the module needs nothing of the program.

namespace tq::net {

// What a request gave when it ended.
struct HttpReply {
  // The request ended in an error: one of the network, a timeout, a reply
  // broken off, or an HTTP status of 400 or more.
  bool error = false;
  // The HTTP status of the reply, 0 when no reply came.
  int status = 0;
  // The reply grew past the request's limit and was broken off.
  bool tooLarge = false;
  // The length the reply announced, -1 when it announced none.
  qint64 contentLength = -1;
  QByteArray body;
};

// A running request. Destroying it breaks the request off quietly: its
// callback is not called afterwards.
class HttpRequest {
public:
  virtual ~HttpRequest() = default;
};

class HttpClient {
public:
  using Done = std::function<void(const HttpReply &)>;
  virtual ~HttpClient() = default;
  // Starts a GET of `url`, following only redirects that stay as safe (no
  // https to http). The request ends as failed when it stays silent for
  // `timeoutMs` or its body grows past `maxBytes`. `done` is called once, on
  // the calling thread's event loop, unless the request is destroyed first.
  virtual std::unique_ptr<HttpRequest> get(const QUrl &url, int timeoutMs, qint64 maxBytes, Done done) = 0;
};

// The version of this contract; the module exports its client under a
// name that carries it, so a module of another build is not taken.
inline constexpr const char *kClientSymbol = "tq_network_client_v1";
using ClientFunction = HttpClient *();

// The client of the network module, opened on the first call and kept;
// null when the module cannot be opened, with the reason for the clerk in
// `error`.
HttpClient *httpClient(QString *error = nullptr);

// Opens the module at `path` (not kept): its client, or null with the
// reason for the clerk in `error`.
HttpClient *loadHttpClient(const QString &path, QString *error);

// Where the module is looked for: the program's lib folder, beside the
// executable, and the lib folder of the program folder beside (test and
// tool programs of a build live in sibling folders of it).
QString modulePath();

} // namespace tq::net

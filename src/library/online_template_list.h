#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace tq::library {

// One template of the online service's list page.
struct OnlineTemplate {
  QString name;    // 票据模板名称
  QString updated; // 更新日期, as the service writes it
  QString size;    // 实际尺寸, as the service writes it
};

// The online template service's list page and its addresses. The page
// separates templates with the page-break anchor and marks each field with
// a begin and an end anchor; everything else on it is ignored.
class OnlineTemplateList {
public:
  // The templates of a page, in page order; pieces without the name anchor
  // (the page's head and tail) give none.
  static QList<OnlineTemplate> parse(const QString &page);

  // The text between the first begin anchor and the first end anchor after
  // it; empty when either is missing.
  static QString field(const QString &piece, const QString &begin, const QString &end);

  // Percent-encodes a text for a URL: every byte of its UTF-8 form outside
  // the unreserved characters (A-Z a-z 0-9 - . _ ~) as "%" and two
  // upper-case hexadecimal digits, so that a search text or a template name
  // cannot add query parameters or path steps to the address.
  static QString UrlEncode(const QString &text);

  // The list and archive addresses below the service's base address; an
  // invalid URL when the base is not an http or https address.
  static QUrl listUrl(const QString &base, const QString &findText);
  static QUrl archiveUrl(const QString &base, const QString &templateName);
};

} // namespace tq::library

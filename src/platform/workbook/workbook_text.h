#pragma once

#include <QByteArray>
#include <QString>

namespace tq::workbook {

// The texts of a workbook's records. BIFF8 keeps them as UTF-16 or in a
// compressed form (UTF-16 without its high bytes); Excel 5/95 keeps them in
// the code page the workbook names, decoded here through iconv.
class CodePage {
public:
  // iconv's name for the character set of a workbook's code page; nullptr
  // for one the reader does not take.
  static const char *charset(quint16 codePage);

  // Opened on charset(codePage); ok() is false when iconv cannot.
  explicit CodePage(quint16 codePage);
  ~CodePage();
  CodePage(const CodePage &) = delete;
  CodePage &operator=(const CodePage &) = delete;

  bool ok() const;
  // The bytes as text; a byte the code page has no character for reads as
  // U+FFFD.
  QString decode(const QByteArray &bytes);

private:
  void *cd_;
};

// A BIFF8 string's characters.
QString biff8Text(const QByteArray &bytes, bool wide);

} // namespace tq::workbook

/*
 * Turns RTF into plain text and plain text back into a small RTF document. The reader is one pass
 * over the bytes with a stack of group states: braces push and pop, control words change the top
 * state or add text, and code-page bytes gather until something else forces them to be decoded.
 * The writer puts out only constructs the reader understands, so text with plain line feeds
 * survives the round trip.
 */
#include "designer/frame/dialogs/rtf_text.h"

#include <QSet>
#include <QStringDecoder>

#include <vector>

namespace tq::designer {

namespace {

// Groups that hold no document text.
const QSet<QByteArray> &destinations() {
  static const QSet<QByteArray> d{"fonttbl",
                                  "colortbl",
                                  "stylesheet",
                                  "info",
                                  "pict",
                                  "object",
                                  "header",
                                  "footer",
                                  "headerl",
                                  "headerr",
                                  "headerf",
                                  "footerl",
                                  "footerr",
                                  "footerf",
                                  "footnote",
                                  "listtable",
                                  "listoverridetable",
                                  "rsidtbl",
                                  "generator",
                                  "themedata",
                                  "colorschememapping",
                                  "latentstyles",
                                  "datastore",
                                  "xmlnstbl",
                                  "filetbl",
                                  "revtbl",
                                  "fldinst",
                                  "shp"};
  return d;
}

// State that RTF scopes to braces. An opening brace copies it, so a group nested in a skipped one
// is skipped too, and the closing brace brings back the outer values.
struct Group {
  bool skip = false;
  int uc = 1; // characters that stand in for each \uN
};

} // namespace

QString rtfToText(const QByteArray &rtf) {
  QString out;
  QByteArray pending; // \'hh bytes waiting to be decoded in the document's code page
  QByteArray codePage = "GB18030";
  // Bytes are decoded as a run because one character may take several escapes: \'d6\'d0 is the
  // single character 中. Call it before adding other text, or the order is lost.
  auto flush = [&] {
    if (pending.isEmpty())
      return;
    QStringDecoder dec(codePage.constData());
    out += dec.isValid() ? dec.decode(pending) : QString::fromLatin1(pending);
    pending.clear();
  };
  std::vector<Group> stack{Group{}};
  int skipChars = 0; // fallback characters still to drop after a \uN
  const qsizetype n = rtf.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = rtf[i];
    Group &g = stack.back();
    if (c == '{') {
      flush();
      stack.push_back(g);
      skipChars = 0;
      continue;
    }
    if (c == '}') {
      flush();
      // The base state is never popped, so a surplus closing brace cannot leave the stack empty
      // for stack.back().
      if (stack.size() > 1)
        stack.pop_back();
      skipChars = 0;
      continue;
    }
    if (c == '\r' || c == '\n')
      continue;
    if (c != '\\') {
      if (skipChars > 0) {
        --skipChars;
        continue;
      }
      if (!g.skip) {
        flush();
        out += QChar::fromLatin1(c);
      }
      continue;
    }
    // A control symbol or word.
    if (i + 1 >= n)
      break;
    const char s = rtf[i + 1];
    if (s == '\\' || s == '{' || s == '}') {
      ++i;
      if (skipChars > 0)
        --skipChars;
      else if (!g.skip) {
        flush();
        out += QChar::fromLatin1(s);
      }
      continue;
    }
    if (s == '\'') {
      const QByteArray hex = rtf.mid(i + 2, 2);
      // Three steps here and one from the loop pass the whole four-character escape.
      i += 3;
      if (skipChars > 0) {
        --skipChars;
        continue;
      }
      bool ok = false;
      const int byte = hex.toInt(&ok, 16);
      if (ok && !g.skip)
        pending += char(byte);
      continue;
    }
    if (s == '*') {
      ++i;
      g.skip = true;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      ++i; // other symbols (\~, \-, \_) carry no text we keep
      if (s == '~' && !g.skip)
        out += QLatin1Char(' ');
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
      ++j;
    const QByteArray word = rtf.mid(i + 1, j - i - 1);
    qsizetype k = j;
    if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
      ++k;
      while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k])))
        ++k;
    }
    const bool hasParam = k > j;
    const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
    if (k < n && rtf[k] == ' ')
      ++k; // the delimiting blank belongs to the word
    // The loop's own increment then lands on the first character after the word.
    i = k - 1;
    if (destinations().contains(word)) {
      g.skip = true;
      continue;
    }
    if (word == "ansicpg" && hasParam) {
      // GB18030 extends code page 936, so its text decodes unchanged; another number such as 1252
      // becomes "CP1252", and flush() falls back to Latin-1 if no such decoder exists.
      codePage = param == 936 ? QByteArray("GB18030") : "CP" + QByteArray::number(param);
      continue;
    }
    if (word == "uc" && hasParam) {
      g.uc = param;
      continue;
    }
    if (g.skip)
      continue;
    if (word == "u" && hasParam) {
      flush();
      out += QChar(char16_t(param < 0 ? param + 65536 : param));
      skipChars = g.uc;
    } else if (word == "par" || word == "line") {
      flush();
      out += QLatin1Char('\n');
    } else if (word == "tab") {
      flush();
      out += QLatin1Char('\t');
    }
  }
  flush();
  // A document ends its last paragraph with \par; the text had no line feed there.
  if (out.endsWith(QLatin1Char('\n')))
    out.chop(1);
  return out;
}

QByteArray textToRtf(const QString &text) {
  QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 "
                   "\\'cb\\'ce\\'cc\\'e5;}}\n\\f0\\fs21 ";
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\n')
      out += "\\par\n";
    else if (u == '\r')
      continue;
    else if (u == '\t')
      out += "\\tab ";
    else if (u == '\\' || u == '{' || u == '}')
      out += '\\' + QByteArray(1, char(u));
    else if (u >= 0x20 && u < 0x80)
      out += char(u);
    else
      out += "\\u" + QByteArray::number(qint16(u)) + '?';
  }
  // This closing \par is the one line feed rtfToText() chops, so "a" comes back as "a" and "a\n"
  // as "a\n".
  out += "\\par\n}";
  return out;
}

} // namespace tq::designer

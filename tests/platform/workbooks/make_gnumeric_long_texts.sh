#!/usr/bin/env bash
# Makes gnumeric_long_texts95.xls (Excel 5/95) and gnumeric_long_texts8.xls
# (Excel 97-2003), saved by gnumeric's ssconvert from one sheet: A1 a plain
# text of 3000 Latin letters, A2 a rich text (bold first and last
# characters) of 4502 Chinese characters, A3 "after". gnumeric writes such
# cells as one text record that runs on into CONTINUE records. Run once by
# hand (needs gnumeric); the tests read the files it made.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/long.ods" <<'PY'
import sys, zipfile
latin = "abcdéfghij" * 300
rich = '<text:span text:style-name="T1">粗</text:span>' + "富文本" * 1500 + \
       '<text:span text:style-name="T1">末</text:span>'
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
def row(body):
    return f'<table:table-row><table:table-cell office:value-type="string"><text:p>{body}</text:p></table:table-cell></table:table-row>'
content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns} office:version="1.2">'
           '<office:automatic-styles><style:style style:name="T1" style:family="text">'
           '<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>'
           '<office:body><office:spreadsheet><table:table table:name="Long">'
           + row(latin) + row(rich) + row("after") +
           '</table:table></office:spreadsheet></office:body></office:document-content>')
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" '
            'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('META-INF/manifest.xml', manifest)
    z.writestr('content.xml', content)
PY
ssconvert -T Gnumeric_Excel:excel_biff7 "$work/long.ods" gnumeric_long_texts95.xls
ssconvert -T Gnumeric_Excel:excel_biff8 "$work/long.ods" gnumeric_long_texts8.xls

#!/usr/bin/env bash
# Makes libreoffice_cells.xls, a workbook saved by LibreOffice Calc (7.4) as
# Excel 97-2003: Booleans (constants and formula results), error values,
# numbers under elapsed-time formats and long texts. Run once by hand
# (needs libreoffice-calc-nogui); the tests read the file it made.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/libreoffice_cells.fods" <<'PY'
import sys

def cell(attrs, text=None):
    body = f'<text:p>{text}</text:p>' if text is not None else ''
    return f'<table:table-cell {attrs}>{body}</table:table-cell>'

def row(cells):
    return '<table:table-row>' + ''.join(cells) + '</table:table-row>'

def f(formula):
    return cell(f'table:formula="of:={formula}"')

def time_style(name, parts):
    return (f'<number:time-style style:name="N{name}" number:truncate-on-overflow="false">{parts}'
            '</number:time-style>'
            f'<style:style style:name="ce{name}" style:family="table-cell" style:data-style-name="N{name}"/>')

colon = '<number:text>:</number:text>'
styles = ('<number:boolean-style style:name="NB"><number:boolean/></number:boolean-style>'
          '<style:style style:name="ceB" style:family="table-cell" style:data-style-name="NB"/>'
          + time_style('H', f'<number:hours/>{colon}<number:minutes number:style="long"/>{colon}'
                            '<number:seconds number:style="long"/>')
          + time_style('HH', '<number:hours number:style="long"/>')
          + time_style('MM', '<number:minutes number:style="long"/>')
          + time_style('SS', '<number:seconds number:style="long"/>'))
styles += ('<number:time-style style:name="NT"><number:hours number:style="long"/>'
           f'{colon}<number:minutes number:style="long"/>{colon}<number:seconds number:style="long"/>'
           '</number:time-style>'
           '<style:style style:name="ceT" style:family="table-cell" style:data-style-name="NT"/>')
booleans = [cell('table:style-name="ceB" office:value-type="boolean" office:boolean-value="true"', 'TRUE'),
            cell('table:style-name="ceB" office:value-type="boolean" office:boolean-value="false"', 'FALSE'),
            f('1=1'), f('1&gt;2')]
errors = [f('1/0'), f('NA()'), f('&quot;a&quot;+1'), f('NOSUCHFUNCTION(1)'), f('LN(0)'),
          f('INDIRECT(&quot;Q0&quot;)'), f('SUM([.A1:.A2] ! [.C1:.C2])')]
number = 'office:value-type="float" office:value="12.3"'
elapsed = [cell(f'table:style-name="ce{s}" {number}') for s in ('H', 'HH', 'MM', 'SS', 'T')]
elapsed.append(cell(f'table:style-name="ceH" table:formula="of:=12.3" {number}'))
texts = [cell('office:value-type="string"', 'x' * 20041),
         cell('office:value-type="string"', '账' * 9000 + '末'),
         cell('office:value-type="string"', 'after')]
ns = ' '.join(f'xmlns:{p}="urn:oasis:names:tc:opendocument:xmlns:{u}"' for p, u in [
    ('office', 'office:1.0'), ('table', 'table:1.0'), ('text', 'text:1.0'), ('style', 'style:1.0'),
    ('number', 'datastyle:1.0'), ('of', 'of:1.2')])
with open(sys.argv[1], 'w', encoding='utf-8') as out:
    out.write(f'<?xml version="1.0" encoding="UTF-8"?><office:document {ns} office:version="1.2" '
              'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
              f'<office:automatic-styles>{styles}</office:automatic-styles>'
              '<office:body><office:spreadsheet><table:table table:name="Cells">'
              + row(booleans) + row(errors) + row(elapsed) + row(texts)
              + '</table:table></office:spreadsheet></office:body></office:document>')
PY
HOME="$work" soffice --headless --convert-to xls:"MS Excel 97" --outdir "$work" "$work/libreoffice_cells.fods" >/dev/null
cp "$work/libreoffice_cells.xls" .

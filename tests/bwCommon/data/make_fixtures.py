#!/usr/bin/python3
"""Writes the workbooks of the reader tests with programs that are not ours.

Run from this folder with Debian's python3 (python3-openpyxl, python3-xlwt) with
LibreOffice (soffice) and Gnumeric (ssconvert) installed:

    /usr/bin/python3 make_fixtures.py

The files are kept in the repository; this script says how each was made.
"""

import datetime
import io
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
import xlwt
from openpyxl.chart import BarChart, Reference
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))

TITLES = ["发生日期", "到账日期", "证券代码", "证券名称", "市场", "承销", "类型", "途径",
          "交收方式", "金额（元）", "手续费（元）", "数量(张/股)", "交易对手", "本方账号", "备注"]

FODS_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="Nymd"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="Nymdhms"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
 <number:date-style style:name="Ncn"><number:year number:style="long"/><number:text>年</number:text><number:month/><number:text>月</number:text><number:day/><number:text>日</number:text></number:date-style>
 <number:number-style style:name="Namount"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
 <style:style style:name="ce1" style:family="table-cell" style:data-style-name="Nymd"/>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="Nymdhms"/>
 <style:style style:name="ce3" style:family="table-cell" style:data-style-name="Ncn"/>
 <style:style style:name="ce4" style:family="table-cell" style:data-style-name="Namount"/>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
"""
FODS_TAIL = "</office:spreadsheet></office:body></office:document>\n"


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def para(text):
    """A text:p keeping every blank (ODF folds runs of spaces unless written as text:s)."""
    out, i = [], 0
    while i < len(text):
        if text[i] == " ":
            j = i
            while j < len(text) and text[j] == " ":
                j += 1
            n = j - i
            out.append('<text:s text:c="%d"/>' % n if n > 1 else "<text:s/>")
            i = j
        else:
            j = i
            while j < len(text) and text[j] != " ":
                j += 1
            out.append(esc(text[i:j]))
            i = j
    return "<text:p>%s</text:p>" % "".join(out)


def s(text):
    return '<table:table-cell office:value-type="string">%s</table:table-cell>' % para(text)


def n(value, style=None):
    st = ' table:style-name="%s"' % style if style else ""
    return '<table:table-cell%s office:value-type="float" office:value="%r"><text:p>%r</text:p></table:table-cell>' % (st, value, value)


def d(iso, style="ce1"):
    return '<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"><text:p>%s</text:p></table:table-cell>' % (style, iso, iso)


def e():
    return "<table:table-cell/>"


def row(*cells):
    return "<table:table-row>%s</table:table-row>\n" % "".join(cells)


def empty_row():
    return '<table:table-row><table:table-cell/></table:table-row>\n'


def import_sheet():
    rows = [row(*[s(t) for t in TITLES])]
    # Row 2: date cells, a code kept as text, amounts with decimals, a cell of blanks only.
    rows.append(row(d("2014-03-03"), d("2014-03-05T10:30:00", "ce2"), s("110227"), s("国电转债"), s("上海"),
                    s("主承销商"), s("承销缴款"), s("网下"), s("见券付款"), n(1234567.89, "ce4"), n(0.25),
                    n(1000), s("星河证券"), s("   "), s(" 备注 含空格 ")))
    rows.append(empty_row())
    # Row 4: the date as a text, empty cells inside the row, XML specials in the memo.
    rows.append(row(s("2014-03-04"), e(), s("000001"), s("安和银行"), s("深圳"), s("分销商"), s("分销卖出"),
                    e(), e(), n(-100.5), e(), n(3), e(), s("6001"), s('memo & <x> "q"')))
    rows.append(empty_row())
    rows.append(empty_row())
    # Row 7: a Chinese date format, a plain number, a Boolean, formulas, rich text.
    rows.append(row(d("2014-03-07", "ce3"), n(41706), '<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>',
                    '<table:table-cell table:formula="of:=[.J7]*2" office:value-type="float" office:value="20"><text:p>20</text:p></table:table-cell>',
                    '<table:table-cell table:formula="of:=CONCATENATE(&quot;北&quot;;&quot;交所&quot;)" office:value-type="string" office:string-value="北交所"><text:p>北交所</text:p></table:table-cell>',
                    e(), e(), e(), e(), n(10), e(), e(), e(), e(),
                    '<table:table-cell office:value-type="string"><text:p>富<text:span text:style-name="T1">文本</text:span> end</text:p></table:table-cell>'))
    return '<table:table table:name="承分销">\n%s</table:table>\n' % "".join(rows)


def other_sheet():
    return '<table:table table:name="其他">\n%s</table:table>\n' % row(s("第二张表"), n(2))


def sst_text(i):
    """The same texts as the test expects: wide and 8-bit ones, long enough to cross records."""
    if i % 2:
        return "第%03d条 %s ABC-%d" % (i, "承分销业务数据" * 6, i)
    return "Latin text number %03d %s" % (i, "abcdefghij" * 7)


def long_sst_sheet():
    rows = [row(s(sst_text(i)), n(i)) for i in range(400)]
    return '<table:table table:name="Strings">\n%s</table:table>\n' % "".join(rows)


def write_fods(path, *tables):
    with open(path, "w", encoding="utf-8") as f:
        f.write(FODS_HEAD + "".join(tables) + FODS_TAIL)


def soffice_convert(src, fmt, out_name):
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, HOME=tmp)
        subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + tmp + "/profile",
                        "--convert-to", fmt, "--outdir", tmp, src], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        produced = os.path.join(tmp, os.path.splitext(os.path.basename(src))[0] + "." + fmt.split(":")[0])
        shutil.move(produced, os.path.join(HERE, out_name))


def gnumeric_convert(src, exporter, out_name):
    subprocess.run(["ssconvert", "-T", exporter, src, os.path.join(HERE, out_name)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def openpyxl_files():
    # Inline strings, dates as number cells with a date format, and the sheet that comes
    # first in the workbook is the second one created.
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "说明"
    notes["A1"] = "不是第一张表"
    ws = wb.create_sheet("数据")
    ws.append(TITLES)
    ws.append([datetime.date(2014, 3, 3), datetime.datetime(2014, 3, 5, 10, 30), "110227", "国电转债", "上海",
               "主承销商", "承销缴款", "网下", "见券付款", 1234567.89, 0.25, 1000, "星河证券", "   ", " 备注 含空格 "])
    ws.append([])
    ws.append(["2014-03-04", None, "000001", "安和银行", "深圳", "分销商", "分销卖出", None, None, -100.5, None, 3,
               None, "6001", 'memo & <x> "q"'])
    ws["E6"] = False
    wb.move_sheet("数据", offset=-1)
    buf = io.BytesIO()
    wb.save(buf)
    # The package lists the parts of the second sheet before those of the first.
    src = zipfile.ZipFile(io.BytesIO(buf.getvalue()))
    names = list(reversed(src.namelist()))
    names.remove("xl/worksheets/sheet2.xml")
    names.insert(0, "xl/worksheets/sheet2.xml")
    with zipfile.ZipFile(os.path.join(HERE, "openpyxl_inline.xlsx"), "w", zipfile.ZIP_DEFLATED) as out:
        for name in names:
            out.writestr(src.getinfo(name), src.read(name))

    # ISO dates in date cells, the 1904 date system.
    wb = openpyxl.Workbook(iso_dates=True)
    ws = wb.active
    ws.title = "Dates"
    ws["A1"] = datetime.datetime(2014, 3, 3, 10, 30)
    ws["B1"] = datetime.date(1999, 12, 31)
    wb.save(os.path.join(HERE, "openpyxl_isodates.xlsx"))

    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Mac"
    ws["A1"] = datetime.date(2014, 3, 3)
    ws["B1"] = 5.5
    ws["C1"] = True
    ws["D1"] = False
    wb.save(os.path.join(HERE, "openpyxl_1904.xlsx"))

    # A chart sheet first in the workbook: the first worksheet is the second sheet.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Values"
    for i in range(1, 4):
        ws.append([i])
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=3))
    cs = wb.create_chartsheet("Chart", 0)
    cs.add_chart(chart)
    wb.save(os.path.join(HERE, "openpyxl_chartfirst.xlsx"))

    # Only a chart sheet: no worksheet at all.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append([1])
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=1))
    cs = wb.create_chartsheet("Chart", 0)
    cs.add_chart(chart)
    wb.remove(ws)
    wb.save(os.path.join(HERE, "openpyxl_no_worksheet.xlsx"))

    # A cell at the sheet's last row and column besides A1.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = 1
    ws["XFD1048576"] = 2
    wb.save(os.path.join(HERE, "openpyxl_huge_dimension.xlsx"))


def xlwt_files():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Strings")
    for i in range(400):
        ws.write(i, 0, sst_text(i))
        ws.write(i, 1, i)
    wb.save(os.path.join(HERE, "xlwt_long_sst.xls"))

    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = True
    ws = wb.add_sheet("Mac")
    ws.write(0, 0, datetime.date(2014, 3, 3), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    ws.write(0, 1, 5.5)
    ws.write(0, 2, True)
    ws.write(0, 3, False)
    wb.save(os.path.join(HERE, "xlwt_1904.xls"))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        imp = os.path.join(tmp, "import.fods")
        write_fods(imp, import_sheet(), other_sheet())
        soffice_convert(imp, "xlsx", "libreoffice_import.xlsx")
        soffice_convert(imp, "xls", "libreoffice_import.xls")
        # The same data again as .xls by another program, with the cached text of formulas.
        gnumeric_convert(os.path.join(HERE, "libreoffice_import.xlsx"), "Gnumeric_Excel:excel_biff8",
                         "gnumeric_import.xls")
        # Excel 5.0/95 (BIFF5), which the reader refuses with a message.
        gnumeric_convert(os.path.join(HERE, "libreoffice_import.xls"), "Gnumeric_Excel:excel_biff7",
                         "gnumeric_biff5.xls")
        sst = os.path.join(tmp, "long_sst.fods")
        write_fods(sst, long_sst_sheet())
        soffice_convert(sst, "xls", "libreoffice_long_sst.xls")
    openpyxl_files()
    xlwt_files()


if __name__ == "__main__":
    main()

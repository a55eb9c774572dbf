"""Prints the cells of a workbook's first sheet as JSON, read by openpyxl (.xlsx) or
xlrd (.xls): one entry per cell that holds a value, with its type, value and number
format (and, in an .xlsx, its solid fill's ARGB colour), plus the column widths and
the frozen rows and columns; with --last-row, the cells of the last row alone.
Exit code 3 when the reader is not installed."""
import json
import sys


def read_xlsx(path, last_row):
    try:
        import openpyxl
    except ImportError:
        sys.exit(3)
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = []
    for row in sheet.iter_rows(min_row=sheet.max_row if last_row else 1):
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            kind = {"s": "text", "n": "number", "d": "date", "b": "boolean"}.get(cell.data_type, cell.data_type)
            if kind == "date":
                value = value.isoformat(sep=" ")
            fill = cell.fill.fgColor.rgb if cell.fill and cell.fill.fill_type == "solid" else ""
            cells.append({"row": cell.row - 1, "col": cell.column - 1, "type": kind, "value": value,
                          "format": cell.number_format, "bold": bool(cell.font and cell.font.b),
                          "fill": fill if isinstance(fill, str) else ""})
    widths = {}
    for letter, dim in sheet.column_dimensions.items():
        if dim.width:
            widths[str(openpyxl.utils.column_index_from_string(letter) - 1)] = dim.width
    freeze = [0, 0]
    if sheet.freeze_panes:
        row, col = openpyxl.utils.cell.coordinate_to_tuple(sheet.freeze_panes)
        freeze = [row - 1, col - 1]
    return {"sheet": sheet.title, "sheets": len(book.worksheets), "cells": cells, "widths": widths,
            "freeze": freeze}


def read_xls(path, last_row):
    try:
        import xlrd
    except ImportError:
        sys.exit(3)
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "date",
             xlrd.XL_CELL_BOOLEAN: "boolean"}
    cells = []
    for r in range(sheet.nrows - 1 if last_row else 0, sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            xf = book.xf_list[cell.xf_index]
            value = cell.value
            kind = kinds.get(cell.ctype, str(cell.ctype))
            if kind == "date":
                value = xlrd.xldate.xldate_as_datetime(value, book.datemode).isoformat(sep=" ")
            elif kind == "boolean":
                value = bool(value)
            cells.append({"row": r, "col": c, "type": kind, "value": value,
                          "format": book.format_map[xf.format_key].format_str,
                          "bold": book.font_list[xf.font_index].bold == 1})
    widths = {str(c): info.width / 256.0 for c, info in sheet.colinfo_map.items()}
    freeze = [sheet.horz_split_pos, sheet.vert_split_pos] if sheet.panes_are_frozen else [0, 0]
    return {"sheet": sheet.name, "sheets": book.nsheets, "cells": cells, "widths": widths, "rows": sheet.nrows,
            "freeze": freeze}


def main():
    path = sys.argv[1]
    last_row = "--last-row" in sys.argv[2:]
    data = read_xls(path, last_row) if path.lower().endswith(".xls") else read_xlsx(path, last_row)
    json.dump(data, sys.stdout, ensure_ascii=False)


main()

#!/usr/bin/python3
"""Writes the program's .xls workbooks and the test fixtures (BIFF8, through python3-xlwt).

Run once from the repository root: /usr/bin/python3 tools/sheets-data/make_workbooks.py
The produced files are committed; the build never runs this script.
"""
import os
import xlwt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHEETS = 500


def part_choice_sheet(book, flags, count):
    """qev.xls layout: sheet numbers in column A, flags in B2..B501, the count in E9."""
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "图纸序号")
    sheet.write(0, 1, "是否打印（1打印，0不打印）")
    sheet.write(8, 3, "选择张数")
    for n in range(1, SHEETS + 1):
        sheet.write(n, 0, n)
        if n in flags:
            sheet.write(n, 1, flags[n])
    sheet.write(8, 4, count)
    return sheet


def qev(path):
    book = xlwt.Workbook(encoding="utf-8")
    part_choice_sheet(book, {n: 0 for n in range(1, SHEETS + 1)}, 0)
    book.save(path)


def modelmix(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "图纸序号")
    sheet.write(0, 1, "图幅（A3/A4）")
    for n in range(1, 31):
        sheet.write(n, 0, n)
        sheet.write(n, 1, "A3")
    book.save(path)


def choice_fixture(path, bad_cell=None):
    # Flags of several kinds: numbers, a text number, a fraction, empty cells (0); E9 differs
    # from the number of ones on purpose.
    flags = {n: 0 for n in range(1, SHEETS + 1) if not 10 <= n <= 20}
    flags.update({1: 1, 2: "1", 3: 0.6, 150: 1.0, 499: 1, 500: 1})
    if bad_cell:
        flags.update(bad_cell)
    book = xlwt.Workbook(encoding="utf-8")
    part_choice_sheet(book, flags, 9)
    book.save(path)


def cells_fixture(path):
    book = xlwt.Workbook(encoding="utf-8")
    first = book.add_sheet("数据")
    values = [1, 2.5, 3.5, -2.5, "12", " 7 ", "abc", 40000, -32768.4, 32767.5, "图纸", None,
              1e20, "+3", "0.5"]
    for row, value in enumerate(values):
        if value is not None:
            first.write(row, 0, value)
    second = book.add_sheet("Sheet2")
    second.write(0, 0, 999)
    book.save(path)


def main():
    data = os.path.join(ROOT, "data")
    fixtures = os.path.join(ROOT, "tests", "data", "sheets")
    os.makedirs(data, exist_ok=True)
    os.makedirs(fixtures, exist_ok=True)
    qev(os.path.join(data, "qev.xls"))
    modelmix(os.path.join(data, "modelmix.xls"))
    choice_fixture(os.path.join(fixtures, "choice.xls"))
    choice_fixture(os.path.join(fixtures, "choice-text-flag.xls"), {7: "x"})
    choice_fixture(os.path.join(fixtures, "choice-large-flag.xls"), {300: 70000})
    cells_fixture(os.path.join(fixtures, "cells.xls"))


if __name__ == "__main__":
    main()

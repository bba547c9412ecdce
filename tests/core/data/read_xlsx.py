"""Prints what openpyxl reads from a workbook, for the export tests.

Usage: read_xlsx.py FILE...   Output, one line each, for every file in turn:
    file ok | file error <reason as UTF-8 hex>
    sheet <name as UTF-8 hex>
    cell <ref> <s|i|f|e|b|d> <value; text as UTF-8 hex>
"""
import re
import sys

import openpyxl
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse

ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")


def read_string_table(xml_source):
    # openpyxl 3.0 only strips "x005F_"; undo every _xHHHH_ escape in one pass as the
    # format defines it, so "_x005F_x0041_" reads as "_x0041_" and "_x0001_" as U+0001.
    strings = []
    tag = "{%s}si" % SHEET_MAIN_NS
    for _, node in iterparse(xml_source):
        if node.tag == tag:
            text = Text.from_tree(node).content
            strings.append(ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text))
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = read_string_table


def hexed(text):
    return text.encode("utf-8", "surrogatepass").hex()


def read(path, out):
    try:
        # A file object, so the reader judges the content rather than the file name's ending.
        with open(path, "rb") as stream:
            workbook = openpyxl.load_workbook(stream)
    except Exception as error:  # any failure to open is the finding
        out.append(f"file error {hexed(f'{type(error).__name__}: {error}')}")
        return
    out.append("file ok")
    for sheet in workbook.worksheets:
        out.append(f"sheet {hexed(sheet.title)}")
        # Only the cells present: walking the grid up to a far corner cell would take ages.
        for _, cell in sorted(sheet._cells.items()):
            value = cell.value
            if value is None:
                continue
            if cell.data_type == "n":
                kind = "i" if isinstance(value, int) else "f"
                text = repr(value)
            elif cell.data_type == "s":
                kind, text = "s", hexed(value)
            else:
                kind, text = cell.data_type, hexed(str(value))
            out.append(f"cell {cell.coordinate} {kind} {text}")


def main(paths):
    out = []
    for path in paths:
        read(path, out)
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

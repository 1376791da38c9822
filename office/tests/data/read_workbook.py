# Reads a workbook back with openpyxl and prints what a spreadsheet user would see, one fact a line.
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", wb.sheetnames)
print("active", wb.active.title)
for n in wb.defined_names.definedName:
    print("name", n.name, n.attr_text)
for ws in wb.worksheets:
    print("charts", ws.title, len(ws._charts))
    # Only the cells the file holds (walking the whole grid of a sheet that uses its last
    # cell would take the machine's memory).
    for key in sorted(ws._cells):
        c = ws._cells[key]
        if True:
            if c.value is None and not c.has_style:
                continue
            fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None
            print("cell", ws.title, c.coordinate, repr(c.value), "bold=%s" % bool(c.font.b), "size=%s" % c.font.sz,
                  "fill=%s" % fill, "border=%s" % c.border.left.style, "indent=%s" % int(c.alignment.indent))
    for m in ws.merged_cells.ranges:
        print("merged", ws.title, m.coord)
for cs in wb.chartsheets:
    print("chartsheet", cs.title, len(cs._charts))
    for chart in cs._charts:
        print("charttype", cs.title, chart.tagname, len(chart.series))

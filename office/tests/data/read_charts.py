# Reads the chart sheets of a workbook back with openpyxl and prints, one fact a line, what
# each chart group and series holds: overlap, gap width, colour variation and the markers.
import sys

import openpyxl


def colour(sp):
    if sp is None:
        return "-"
    if sp.noFill:
        return "nofill"
    if sp.solidFill is not None and sp.solidFill.srgbClr is not None:
        rgb = sp.solidFill.srgbClr
        return str(getattr(rgb, "val", rgb)).lower()
    return "-"


def number(value):
    return None if value is None else int(value)


def marker(m):
    if m is None:
        return "marker -"
    line = colour(m.spPr.ln) if m.spPr is not None and m.spPr.ln is not None else "-"
    return "marker %s %s fill=%s line=%s" % (m.symbol, number(m.size), colour(m.spPr), line)


wb = openpyxl.load_workbook(sys.argv[1])
for cs in wb.chartsheets:
    for chart in cs._charts:
        print("chart", cs.title, chart.tagname, "overlap=%s" % number(getattr(chart, "overlap", None)),
              "gapWidth=%s" % number(getattr(chart, "gapWidth", None)), "varyColors=%s" % chart.varyColors)
        for i, s in enumerate(chart.series):
            print("series", cs.title, i, marker(s.marker))
            for p in s.dPt:
                print("point", cs.title, i, p.idx, marker(p.marker))

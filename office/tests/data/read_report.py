# Reads a report back with python-docx and prints its paragraphs, tables and charts in order.
import io
import sys
import zipfile

import docx
import openpyxl

d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    print("paragraph", repr(p.style.name), repr(p.text))
for t in d.tables:
    for r in t.rows:
        print("row", [c.text for c in r.cells])
part = d.part
for rel in part.rels.values():
    if rel.reltype.endswith("/chart"):
        chart = rel.target_part
        print("chart", rel.rId, chart.partname)
        for crel in chart.rels.values():
            if crel.reltype.endswith("/package"):
                book = openpyxl.load_workbook(io.BytesIO(crel.target_part.blob))
                print("chartdata", list(book.active.iter_rows(values_only=True)))

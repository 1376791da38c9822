# Writes the benchmark's numeric workbook with the Python workbook writer: PATH ROWS COLUMNS.
import sys

import xlsxwriter

path, rows, columns = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
book = xlsxwriter.Workbook(path)
sheet = book.add_worksheet("Data")
for r in range(rows):
    for c in range(columns):
        sheet.write_number(r, c, (r + 1) * (c + 1) * 0.5 + (r + 1) / 7.0)
book.close()

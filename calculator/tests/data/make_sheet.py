#!/usr/bin/env python3
"""Writes sheet.qjc byte by byte, independently of the engine's writer: two Mach
formulas (the second a class back-reference), a discharge module, a free cell
and a relation from the cell to the second formula's velocity."""
import struct, pathlib

def s(text):  # length-prefixed UTF-16 string with its marker
    u = text.encode('utf-16-le'); n = len(u) // 2
    head = b'\xff' + struct.pack('<H', 0xFFFE)
    head += bytes([n]) if n < 0xff else b'\xff' + struct.pack('<H', n)
    return head + u

def param(col, value, label, defined, symbol, expr):
    return struct.pack('<id', col, value) + s(label) + struct.pack('<H', defined) + s(symbol) + s(expr)

def new_class(name):
    return struct.pack('<HHH', 0xFFFF, 0, len(name)) + name.encode('ascii')

out = struct.pack('<H', 2)
out += new_class('CFormulaMa') + struct.pack('<ii', 2, 3) + s('Mach number') + s('A2 = B2/C2')
out += param(2, 2.0, 'Ma', 1, '_Ma', '_Ma = _V/_a')
out += param(3, 680.0, 'Velocity', 1, '_V', '_V = _Ma*_a')
out += param(4, 340.0, 'Speed of sound', 1, '_a', '_a = _V/_Ma')
out += struct.pack('<H', 0x8001) + struct.pack('<ii', 4, 3) + s('Mach number') + s('')
out += param(3, 0.5, 'Ma', 1, '_Ma', '_Ma = _V/_a')           # swapped unknown: V in column 2
out += param(2, 170.0, 'Velocity=E9*1.8e-5', 1, '_V', '_V = _Ma*_a')
out += param(4, 340.0, 'Speed of sound °', 1, '_a', '_a = _V/_Ma')
out += struct.pack('<H', 1) + new_class('CModuleG') + struct.pack('<iiii', 7, 9, 5, 3) + s('Vessel discharge') + s('')
for i, sym in enumerate(['_A', '_B', '_C', '_D', '_E', '_F', '_G', '_I', '_J']):
    out += param(3 + i, 1.5 * i, 'in' + sym, i % 2, sym, '')
for i in range(5):
    out += param(3 + i, 0.0, 'out %d' % i, 0, '', '')
out += struct.pack('<H', 1) + new_class('CCellText') + struct.pack('<ii', 6, 10) + s('340,5')
out += struct.pack('<H', 1) + new_class('CRelCells') + struct.pack('<iiii', 10, 4, 6, 2)
pathlib.Path(__file__).with_name('sheet.qjc').write_bytes(out)

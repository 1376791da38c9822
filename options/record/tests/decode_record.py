#!/usr/bin/env python3
"""An independent reader of the calculation-control options record, written from the format
description alone (no shared code with the C++ reader). Prints a record as JSON, or with
--check DIR decodes the golden files in DIR and checks what the C++ writer put into them."""
import json
import struct
import sys

# Archive codes of the numerical block, positions 1..132, as runs from the format table.
RUNS = [(1, 'E'), (6, 'C'), (2, 'I'), (3, 'D'), (1, 'I'), (2, 'C'), (1, 'D'), (3, 'E'), (1, 'I'),
        (3, 'C'), (3, 'D'), (1, 'I'), (2, 'C'), (3, 'D'), (4, 'E'), (2, 'I'), (1, 'E'), (1, 'D'),
        (1, 'I'), (1, 'E'), (1, 'D'), (1, 'I'), (1, 'E'), (1, 'I'), (1, 'U'), (1, 'B'), (1, 'U'),
        (1, 'B'), (1, 'D'), (1, 'E'), (2, 'I'), (4, 'B'), (1, 'I'), (3, 'D'), (2, 'B'), (2, 'E'),
        (1, 'B'), (2, 'D'), (2, 'E'), (1, 'I'), (1, 'B'), (1, 'D'), (1, 'B'), (1, 'D'), (1, 'I'),
        (1, 'D'), (4, 'B'), (1, 'E'), (2, 'B'), (1, 'D'), (3, 'B'), (1, 'E'), (1, 'L'), (2, 'D'),
        (1, 'E'), (1, 'D'), (1, 'E'), (1, 'B'), (1, 'L'), (2, 'E'), (3, 'D'), (2, 'E'), (4, 'D'),
        (1, 'L'), (1, 'D'), (3, 'E'), (1, 'D'), (1, 'B'), (1, 'L'), (7, 'B'), (1, 'I'), (1, 'D'),
        (2, 'E'), (1, 'L'), (1, 'D'), (1, 'B'), (1, 'D')]
CODES = ''.join(c * n for n, c in RUNS)
assert len(CODES) == 132


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError('record ends at byte %d, %d more wanted' % (len(self.data), n))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def prim(self, code):
        if code in 'LI':
            return struct.unpack('<i', self.take(4))[0]
        if code == 'U':
            return struct.unpack('<I', self.take(4))[0]
        if code == 'C':
            return self.take(1)[0]
        if code == 'B':
            b = self.take(1)[0]
            if b > 1:
                raise ValueError('bool byte %d' % b)
            return bool(b)
        if code == 'D':
            return struct.unpack('<d', self.take(8))[0]
        if code == 'E':  # 64 bits carried; the low 32 bits are the signed field
            return struct.unpack('<i', self.take(8)[:4])[0]
        if code == 'S':
            n = struct.unpack('<I', self.take(4))[0]
            return self.take(2 * n).decode('utf-16-le')
        raise KeyError(code)

    def lst(self, element):
        n = self.prim('L')
        if n < 0:
            raise ValueError('negative count')
        return [element() for _ in range(n)]

    def lst_of(self, code):
        return self.lst(lambda: self.prim(code))


def decode(data):
    r = Reader(data)
    rec = {'numerics': {str(p + 1): r.prim(c) for p, c in enumerate(CODES)}}
    rec['realListA'] = r.lst_of('D')
    rec['realListB'] = r.lst_of('D')
    goal_fields = [('unitKind', 'E'), ('valueA', 'D'), ('valueB', 'D'), ('kindA', 'E'), ('goalType', 'L'),
                   ('extra', 'L'), ('checked', 'B'), ('valueC', 'D'), ('kindB', 'E')]
    rec['goals.rows'] = r.lst(lambda: {k: r.prim(c) for k, c in goal_fields})
    for name in ('goals.names', 'goals.ids', 'flaggedNames.names', 'flaggedNames.texts'):
        rec[name] = r.lst_of('S')
    rec['longList'] = r.lst_of('L')
    rec['nameFlags'] = r.lst_of('B')

    def excel():
        e = {'enabled': r.prim('B'), 'value': r.prim('D'), 'indexA': r.prim('E'), 'indexB': r.prim('E'),
             'indexC': r.prim('E'), 'realsA': r.lst_of('D'), 'realsB': r.lst_of('D')}
        for t in 'ABCDE':
            e['text' + t] = r.prim('S')
        e['count'] = r.prim('L')
        e['itemTypes'] = r.lst_of('E')
        e['realsC'] = r.lst_of('D')
        e['flagB'] = r.prim('B')
        e['textF'] = r.prim('S')
        return e
    rec['excelParams'] = r.lst(excel)
    rec['averagedParams'] = {'ids': r.lst_of('S'), 'names': r.lst_of('S'),
                             'firstValues': r.lst_of('D'), 'secondValues': r.lst_of('D')}
    rec['selectedParams'] = {'ids': r.lst_of('S'), 'names': r.lst_of('S')}
    rec['switchA'] = r.prim('B')
    rec['textD'] = r.prim('S')
    rec['textListA'] = r.lst_of('S')
    rec['textListB'] = r.lst_of('S')
    rec['customParams'] = r.lst(lambda: {'name': r.prim('S'), 'texts': r.lst_of('S'), 'kindA': r.prim('E'),
                                         'kindB': r.prim('E'), 'text': r.prim('S')})
    for t in 'ABC':
        rec['text' + t] = r.prim('S')
    if r.pos != len(data):
        raise ValueError('%d bytes left over' % (len(data) - r.pos))
    return rec


def check(folder):
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append('%s: got %r, want %r' % (what, got, want))

    with open(folder + '/default_record.bin', 'rb') as f:
        d = decode(f.read())
    expect('default numerics all zero', set(d['numerics'].values()), {0})
    expect('default lists empty', [k for k, v in d.items() if isinstance(v, list) and v], [])
    expect('default texts empty', [d['text' + t] for t in 'ABCD'], [''] * 4)

    with open(folder + '/filled_record.bin', 'rb') as f:
        raw = f.read()
    expect('E -1 as all ones', raw[:8], b'\xff' * 8)
    rec = decode(raw)
    n = rec['numerics']
    expect('position 1', n['1'], -1)
    expect('iteration limit (8)', n['8'], 250)
    expect('finish on goals (2)', n['2'], 1)
    expect('result resolution level (13)', n['13'], 3)
    expect('analysis interval size (16)', n['16'], 20.0)
    expect('analysis interval unit (17)', n['17'], 1)
    expect('position 47 (U)', n['47'], 0xFFFFFFF0)
    expect('position 91 (L)', n['91'], -7)
    expect('monitor row-18 switch (98)', n['98'], 1)
    expect('position 132', n['132'], 2.5)
    expect('realListA', rec['realListA'], [0.5, -1.25])
    expect('goal row', rec['goals.rows'], [{'unitKind': 20, 'valueA': 0.05, 'valueB': 2.0, 'kindA': 1,
                                           'goalType': 3, 'extra': 77, 'checked': True, 'valueC': 4.5,
                                           'kindB': -1}])
    expect('goal names', rec['goals.names'], ['Max Temp \u00b0C'])
    expect('nameFlags', rec['nameFlags'], [True, False])
    expect('longList', rec['longList'], [-2])
    e = rec['excelParams'][0]
    expect('excel', (e['enabled'], e['value'], e['indexA'], e['itemTypes'], e['textA'], e['count']),
           (True, 1.5, -1, [3], 'sheet', 9))
    expect('averaged', (rec['averagedParams']['ids'], rec['averagedParams']['firstValues']), (['avg'], [10.0]))
    expect('selected defaults', len(rec['selectedParams']['ids']), 8)
    expect('switchA/textD', (rec['switchA'], rec['textD']), (True, 'd'))
    expect('custom', rec['customParams'], [{'name': 'custom', 'texts': ['', '', ''], 'kindA': 42, 'kindB': 4,
                                            'text': ''}])
    expect('textC', rec['textC'], 'end')
    # A record cut short is refused by this reader too.
    try:
        decode(raw[:-1])
        failures.append('a record one byte short decoded')
    except ValueError:
        pass
    for f in failures:
        print('FAIL', f)
    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == '--check':
        sys.exit(check(sys.argv[2]))
    with open(sys.argv[1], 'rb') as f:
        print(json.dumps(decode(f.read()), indent=1, ensure_ascii=False))

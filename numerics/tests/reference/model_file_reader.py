#!/usr/bin/env python3
"""Independent reader of the response-surface model file body (standard library only).

Usage: model_file_reader.py MODEL_FILE VALUES_FILE [TOLERANCE]

VALUES_FILE holds one line per point: the response name, a tab, the design values separated by
blanks, a tab, and the value the C++ models gave there. Every value is recomputed from the model
file alone and compared; the exit status is 0 when all agree within TOLERANCE (default 1e-12,
relative to max(1, |value|)), 1 otherwise, 2 when the file cannot be parsed.
"""
import math
import sys


class ModelFile:
    def __init__(self, text):
        if "\r\n" not in text:
            raise ValueError("lines must end in CR LF")
        self.lines = text.split("\r\n")
        self.pos = 0
        self.polynomials = {}
        self.krigings = {}
        self.parse()

    def next(self):
        line = self.lines[self.pos]
        self.pos += 1
        return line

    def expect(self, wanted):
        line = self.next()
        if line != wanted:
            raise ValueError("line %d: expected %r, found %r" % (self.pos, wanted, line))

    def numbers(self, text, width):
        """Fixed-width columns: every `width` characters one number."""
        return [float(text[i:i + width]) for i in range(0, len(text), width)]

    def parse(self):
        self.expect("Polynomial Models:")
        self.expect("")
        names = [self.next() for _ in range(int(self.next()))]
        self.expect("")
        for name in names:
            self.polynomials[name] = self.polynomial_block(name)
        self.expect("Kriging Models:")
        self.expect("")
        kriging_names = [self.next() for _ in range(int(self.next()))]
        blocks = [self.kriging_block(name) for name in kriging_names]
        self.expect("")
        self.expect("Design values:")
        self.parameters = [n for n in self.next().split(";")[:-1]]
        n = len(self.parameters)
        self.designs = []
        for line in self.rows():
            values = self.numbers(line, 20)
            if len(values) != n:
                raise ValueError("design line %r" % line)
            self.designs.append(values)
        self.expect("Bounds")
        self.bounds = []
        for _ in range(n):
            name, lower, upper = self.next().split(";")
            self.bounds.append((name, float(lower), float(upper)))
        for name, block in zip(kriging_names, blocks):
            self.krigings[name] = block

    def rows(self):
        """The lines up to the next empty one, which is consumed."""
        rows = []
        line = self.next()
        while line != "":
            rows.append(line)
            line = self.next()
        return rows

    def last_column(self):
        """One number per row, in the last 30 characters (after a padded name), up to an empty line."""
        return [float(line[-30:]) for line in self.rows()]

    def polynomial_block(self, name):
        self.expect("Response " + name)
        self.expect("")
        self.expect("Constant term")
        constant = float(self.next())
        self.expect("")
        self.expect("Linear terms")
        self.expect("                   Design par.                         Value")
        linear = self.last_column()
        n = len(linear)
        self.expect("Quadratic terms")
        self.next()  # header of names
        quadratic = []
        for _ in range(n):
            line = self.next()
            quadratic.append(self.numbers(line[len(line) - 30 * n:], 30))
        self.expect("")
        self.expect("")
        return constant, linear, quadratic

    def kriging_block(self, name):
        self.expect("Response " + name)
        self.expect("")
        self.expect("C_0")
        c0 = float(self.next())
        self.expect("")
        self.expect("                    Experiment                  C(Experiment)")
        c = []
        for line in self.rows():
            index, value = line[:30], line[31:]
            if int(float(index)) != len(c):
                raise ValueError("experiment index %r" % index)
            c.append(float(value))
        self.expect("                   Design par.                          Theta")
        theta = self.last_column()
        self.expect("")
        self.expect("                   Design par.                          P")
        p = self.last_column()
        self.expect("")
        return c0, c, theta, p

    def value(self, name, x):
        if name in self.polynomials:
            constant, linear, quadratic = self.polynomials[name]
            n = len(linear)
            v = constant + sum(linear[i] * x[i] for i in range(n))
            for i in range(n):
                v += quadratic[i][i] * x[i] * x[i]
                for j in range(i + 1, n):
                    v += quadratic[i][j] * x[i] * x[j]
            return v
        c0, c, theta, p = self.krigings[name]
        v = c0
        for k, run in enumerate(self.designs):
            s = sum(theta[j] * abs(x[j] - run[j]) ** p[j] for j in range(len(x)))
            v += c[k] * math.exp(-s)
        return v


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tolerance = float(sys.argv[3]) if len(sys.argv) > 3 else 1e-12
    try:
        with open(sys.argv[1], newline="") as f:
            model = ModelFile(f.read())
    except (ValueError, IndexError, KeyError) as error:
        print("cannot parse the model file: %s" % error)
        return 2
    failures = 0
    count = 0
    with open(sys.argv[2]) as f:
        for line in f:
            if not line.strip():
                continue
            name, point, expected = line.rstrip("\n").split("\t")
            x = [float(v) for v in point.split()]
            got = model.value(name, x)
            count += 1
            if not abs(got - float(expected)) <= tolerance * max(1.0, abs(float(expected))):
                failures += 1
                print("%s at %s: file gives %.17g, C++ gave %s" % (name, point, got, expected))
    print("%d values compared, %d differ" % (count, failures))
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

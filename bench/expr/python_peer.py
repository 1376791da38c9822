#!/usr/bin/env python3
"""Python's eval of one compiled code object: the peer of the expression benchmark.

Usage: python_peer.py "FORMULA" [SECONDS]
The formula is Python syntax over x, y, z, P and the math functions. Compiles it
once, then evaluates it with x stepping through the same values as the C++
benchmark for about SECONDS seconds. Prints "evals_per_second N" and
"value_at_start V" (the value at x = 0.5, y = 2, z = 3, P = 100).
"""
import math
import sys
import time


def main():
    formula = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    code = compile(formula, "<formula>", "eval")
    names = {"__builtins__": {}, "sqrt": math.sqrt, "exp": math.exp, "log": math.log, "sin": math.sin,
             "cos": math.cos, "tanh": math.tanh, "atan": math.atan, "abs": math.fabs, "max": max, "min": min,
             "x": 0.5, "y": 2.0, "z": 3.0, "P": 100.0}
    start_value = eval(code, names)
    count = 0
    batch = 10000
    begin = time.perf_counter()
    while True:
        for i in range(batch):
            names["x"] = 0.5 + (i & 1023) * 1e-3
            eval(code, names)
        count += batch
        elapsed = time.perf_counter() - begin
        if elapsed >= seconds:
            break
    print("evals_per_second %.6g" % (count / elapsed))
    print("value_at_start %r" % start_value)


if __name__ == "__main__":
    main()

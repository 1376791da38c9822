#!/usr/bin/env python3
"""Reads the polynomial models of a response-surface model file ("surface.dat") without the
study code and evaluates one response at points given as JSON lists of design values:
value = constant + sum(linear_i * x_i) + sum over i <= j of quadratic_ij * x_i * x_j.
Usage: surface_reader.py FILE RESPONSE '[[x1, x2], ...]'  -> JSON list of values."""
import json
import sys


def read_models(path):
    lines = [l.rstrip("\r\n") for l in open(path, encoding="utf-8")]
    models, i = {}, 0
    while i < len(lines):
        if lines[i].startswith("Response ") and i + 1 < len(lines):
            name = lines[i][len("Response "):]
            i += 1
            while lines[i].strip() != "Constant term":
                i += 1
            constant = float(lines[i + 1])
            i += 2
            while lines[i].strip() != "Linear terms":
                i += 1
            i += 2
            linear = []
            while lines[i].strip():
                linear.append(float(lines[i].split()[-1]))
                i += 1
            while lines[i].strip() != "Quadratic terms":
                i += 1
            i += 2
            quadratic = []
            for _ in linear:
                fields = lines[i].split()
                quadratic.append([float(v) for v in fields[-len(linear):]])
                i += 1
            models[name] = (constant, linear, quadratic)
        elif lines[i].startswith("Kriging Models"):
            break
        i += 1
    return models


def evaluate(model, x):
    constant, linear, quadratic = model
    value = constant + sum(b * v for b, v in zip(linear, x))
    for a in range(len(x)):
        for b in range(a, len(x)):
            value += quadratic[a][b] * x[a] * x[b]
    return value


if __name__ == "__main__":
    model = read_models(sys.argv[1])[sys.argv[2]]
    print(json.dumps([evaluate(model, p) for p in json.loads(sys.argv[3])]))

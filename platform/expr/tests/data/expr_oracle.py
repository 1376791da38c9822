#!/usr/bin/env python3
"""Reference evaluator for the expression tests.

Reads a file whose first line holds the variable values (v0 v1 ... as Python
float literals) and whose other lines each hold one fully parenthesised Python
expression. Evaluates each one by walking its syntax tree with the math module
(no eval, only the node types below) and prints one line per expression: the
value as repr(float), or "none" when any step divides by zero, leaves a
function's domain or is not finite.
"""
import ast
import math
import sys


class NoValue(Exception):
    pass


FUNCS1 = {
    "sin": math.sin, "cos": math.cos, "tan": math.tan, "asin": math.asin, "acos": math.acos,
    "atan": math.atan, "sinh": math.sinh, "cosh": math.cosh, "tanh": math.tanh, "exp": math.exp,
    "log": math.log, "log10": math.log10, "sqrt": math.sqrt, "abs": math.fabs,
}
FUNCS2 = {"min": min, "max": max}
COMPARE = {
    ast.Lt: lambda a, b: a < b, ast.LtE: lambda a, b: a <= b, ast.Gt: lambda a, b: a > b,
    ast.GtE: lambda a, b: a >= b, ast.Eq: lambda a, b: a == b, ast.NotEq: lambda a, b: a != b,
}


def finite(v):
    v = float(v)
    if not math.isfinite(v):
        raise NoValue()
    return v


def ev(node, env):
    if isinstance(node, ast.Expression):
        return ev(node.body, env)
    if isinstance(node, ast.Constant) and type(node.value) in (int, float):
        return finite(node.value)
    if isinstance(node, ast.Name):
        return env[node.id]
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.USub, ast.UAdd)):
        v = ev(node.operand, env)
        return -v if isinstance(node.op, ast.USub) else v
    if isinstance(node, ast.BinOp):
        a, b = ev(node.left, env), ev(node.right, env)
        if isinstance(node.op, ast.Add):
            return finite(a + b)
        if isinstance(node.op, ast.Sub):
            return finite(a - b)
        if isinstance(node.op, ast.Mult):
            return finite(a * b)
        if isinstance(node.op, ast.Div):
            return finite(a / b)
        if isinstance(node.op, ast.Pow):
            return finite(math.pow(a, b))
    if isinstance(node, ast.Compare) and len(node.ops) == 1:
        a, b = ev(node.left, env), ev(node.comparators[0], env)
        return 1.0 if COMPARE[type(node.ops[0])](a, b) else 0.0
    if isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and not node.keywords:
        name, args = node.func.id, node.args
        if name == "_if" and len(args) == 3:
            return ev(args[1], env) if ev(args[0], env) != 0.0 else ev(args[2], env)
        if name in FUNCS1 and len(args) == 1:
            return finite(FUNCS1[name](ev(args[0], env)))
        if name in FUNCS2 and len(args) == 2:
            return finite(FUNCS2[name](ev(args[0], env), ev(args[1], env)))
    raise TypeError("not in the restricted grammar: " + ast.dump(node))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    env = {"pi": math.pi, "e": math.e}
    for i, text in enumerate(lines[0].split()):
        env["v%d" % i] = float(text)
    out = []
    for text in lines[1:]:
        if not text:
            continue
        try:
            out.append(repr(ev(ast.parse(text, mode="eval"), env)))
        except (NoValue, ZeroDivisionError, ValueError, OverflowError):
            out.append("none")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A tiny external optimiser for the tests of the external-optimiser study mode.

It minimises the study's first goal over the fin height at a fixed heat power, talking to the
study only through the exchange files: it writes "in.xml" (a batch of points) and "result.xml"
(its verdict), waits for the study's "out.xml", and after two batches answers "stop" with the
best point as its Pareto set. Every file is written to a temporary and renamed. What it
received is written as JSON to the log path, so that the test can check it.

usage: tiny_optimizer.py EXCHANGE_FOLDER LOG_PATH [--power W] [--timeout S]
"""

import argparse
import json
import os
import sys
import time
import xml.etree.ElementTree as ET


def write_file(path, text):
    temp = path + ".tmp-optimizer"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, path)


def write_points(folder, points, power):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<InputData>"]
    for pointnum, index, height in points:
        lines.append('<Point index="%d" pointnum="%d">' % (index, pointnum))
        lines.append("<InputParameters>")
        lines.append('<InputParameter index="0" value="%.17g"/>' % power)
        lines.append('<InputParameter index="1" value="%.17g"/>' % height)
        lines.append("</InputParameters>")
        lines.append("</Point>")
    lines.append("</InputData>")
    write_file(os.path.join(folder, "in.xml"), "\n".join(lines) + "\n")


def write_verdict(folder, status, pareto=()):
    lines = ['<ResultData status="%s">' % status, "<ParetoPoints>"]
    for pointnum, index in pareto:
        lines.append('<ParetoPoint index="%d" pointnum="%d"/>' % (index, pointnum))
    lines.append("</ParetoPoints>")
    lines.append("</ResultData>")
    write_file(os.path.join(folder, "result.xml"), "\n".join(lines) + "\n")


def wait_for_output(folder, batch, deadline):
    path = os.path.join(folder, "out.xml")
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise TimeoutError("no out.xml for batch %d" % batch)
        time.sleep(0.02)
    kept = os.path.join(folder, "out-%d.xml" % batch)
    os.replace(path, kept)
    received = []
    for point in ET.parse(kept).getroot().findall("Point"):
        inputs = {int(p.get("index")): float(p.get("value")) for p in point.find("InputParameters")}
        outputs = point.find("OutputParameters")
        received.append({
            "index": int(point.get("index")),
            "pointnum": int(point.get("pointnum")),
            "status": point.get("status"),
            "inputs": inputs,
            "outputs": [float(p.get("value")) for p in outputs] if outputs is not None else [],
        })
    return received


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("log")
    parser.add_argument("--power", type=float, default=10.0)
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args()
    deadline = time.monotonic() + args.timeout

    batches = []
    first = [(1, 0, 0.015), (2, 1, 0.02), (3, 2, 0.025)]
    write_points(args.folder, first, args.power)
    write_verdict(args.folder, "continue")
    batches.append(wait_for_output(args.folder, 1, deadline))

    solved = [p for p in batches[0] if p["status"] == "normal"]
    best = min(solved, key=lambda p: p["outputs"][0])
    height = best["inputs"][1]
    second = [(4, 3, height - 0.004), (5, 4, height + 0.004)]
    write_points(args.folder, second, args.power)
    write_verdict(args.folder, "continue")
    batches.append(wait_for_output(args.folder, 2, deadline))

    everything = [p for batch in batches for p in batch if p["status"] == "normal"]
    best = min(everything, key=lambda p: p["outputs"][0])
    write_verdict(args.folder, "stop", [(best["pointnum"], best["index"])])
    with open(args.log, "w", encoding="utf-8") as f:
        json.dump({"batches": batches, "best": [best["pointnum"], best["index"]]}, f, indent=1)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as error:  # the test reads the reason from standard error
        print("tiny_optimizer: %s" % error, file=sys.stderr)
        sys.exit(2)

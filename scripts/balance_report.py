#!/usr/bin/env python3
"""Turns the balance runs (one headless summary line each) into runs.csv, SVG charts and index.html.

usage: balance_report.py OUT_DIR WALL_SECONDS STYLE JOBS
"""
import csv
import glob
import html
import math
import os
import sys
from collections import defaultdict

COLOURS = ["#3b6fb6", "#e0862b", "#3f9b4a", "#b63b5a", "#7a56b0", "#6f6f6f"]
FIELDS = ["level", "vehicle", "seed", "result", "time_s", "distance_m", "near_misses", "over_speeding_s",
          "kills", "wrecks", "revives", "cash_earned", "cash_per_min"]


def parse_summary(line):
    """'headless: 10 frames, ..., distance 2093.7, near misses 17, autopilot completed, ...' -> dict."""
    out = {}
    body = line.split(":", 1)[1] if ":" in line else line
    for item in body.split(", "):
        item = item.strip()
        if " " not in item:
            continue
        label, value = item.rsplit(" ", 1)
        out[label] = value
    return out


def read_runs(out_dir):
    runs = []
    for path in sorted(glob.glob(os.path.join(out_dir, "runs", "*.txt"))):
        with open(path) as f:
            lines = [l.strip() for l in f if l.strip()]
        if not lines:
            continue
        level, vehicle, seed = (int(x) for x in lines[-1].split())
        summary = parse_summary(lines[0]) if lines[0].startswith("headless:") else {}
        result = summary.get("autopilot", "crashed")
        if result == "driving":
            result = "timeout"
        t = float(summary.get("run time", 0) or 0)
        cash = int(summary.get("cash earned", 0) or 0)
        runs.append({
            "level": level, "vehicle": vehicle, "seed": seed, "result": result,
            "time_s": t,
            "distance_m": float(summary.get("distance", 0) or 0),
            "near_misses": int(summary.get("near misses", 0) or 0),
            "over_speeding_s": int(summary.get("over-speeding", 0) or 0),
            "kills": int(summary.get("kills", 0) or 0),
            "wrecks": int(summary.get("wrecks", 0) or 0),
            "revives": int(summary.get("revives", 0) or 0),  # revive offers the autopilot took
            "cash_earned": cash,
            "cash_per_min": round(cash / (t / 60), 1) if t > 0 else 0.0,
        })
    runs.sort(key=lambda r: (r["level"], r["vehicle"], r["seed"]))
    return runs


def nice_ceiling(x):
    """The smallest of 1, 2, 2.5, 5 times a power of ten that is at least x (axes end on round values)."""
    if x <= 0:
        return 1
    k = 10 ** math.floor(math.log10(x))
    for m in (1, 2, 2.5, 5, 10):
        if m * k >= x * (1 - 1e-9):
            return m * k
    return 10 * k


def grouped_bars(title, unit, levels, vehicles, value, fmt="{:.0f}", top=None, flagged=()):
    """An SVG bar chart: one group per level, one bar per vehicle."""
    w, h, left, right, topm, bottom = 900, 360, 60, 20, 40, 60
    pw, ph = w - left - right, h - topm - bottom
    vals = {(l, v): value(l, v) for l in levels for v in vehicles}
    vmax = top if top is not None else nice_ceiling(max([x for x in vals.values() if x is not None] + [0]))
    gw = pw / max(len(levels), 1)
    bw = gw * 0.8 / max(len(vehicles), 1)
    s = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
         f'font-family="DejaVu Sans, sans-serif" font-size="12">',
         f'<rect width="{w}" height="{h}" fill="white"/>',
         f'<text x="{w / 2}" y="22" text-anchor="middle" font-size="16">{html.escape(title)}</text>']
    for i in range(6):
        y = topm + ph - ph * i / 5
        s.append(f'<line x1="{left}" y1="{y:.1f}" x2="{w - right}" y2="{y:.1f}" stroke="#ddd"/>')
        s.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{fmt.format(vmax * i / 5)}</text>')
    s.append(f'<text x="14" y="{topm + ph / 2}" transform="rotate(-90 14 {topm + ph / 2})" '
             f'text-anchor="middle">{html.escape(unit)}</text>')
    for gi, l in enumerate(levels):
        gx = left + gi * gw + gw * 0.1
        if l in flagged:
            s.append(f'<rect x="{left + gi * gw:.1f}" y="{topm}" width="{gw:.1f}" height="{ph}" '
                     f'fill="#fbe3e3"/>')
        for vi, v in enumerate(vehicles):
            x = vals[(l, v)]
            if x is None:
                continue
            bh = ph * min(x, vmax) / vmax
            s.append(f'<rect x="{gx + vi * bw:.1f}" y="{topm + ph - bh:.1f}" width="{bw - 1:.1f}" '
                     f'height="{bh:.1f}" fill="{COLOURS[vi % len(COLOURS)]}"><title>level {l}, vehicle {v}: '
                     f'{fmt.format(x)}</title></rect>')
        s.append(f'<text x="{left + gi * gw + gw / 2:.1f}" y="{topm + ph + 16}" text-anchor="middle">'
                 f'{l}</text>')
    s.append(f'<text x="{left + pw / 2}" y="{topm + ph + 34}" text-anchor="middle">career level</text>')
    for vi, v in enumerate(vehicles):
        lx = left + vi * 110
        s.append(f'<rect x="{lx}" y="{h - 16}" width="12" height="12" fill="{COLOURS[vi % len(COLOURS)]}"/>')
        s.append(f'<text x="{lx + 16}" y="{h - 6}">vehicle {v}</text>')
    s.append("</svg>")
    return "\n".join(s)


def main():
    out_dir, wall, style, jobs = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
    runs = read_runs(out_dir)
    with open(os.path.join(out_dir, "runs.csv"), "w", newline="") as f:
        wr = csv.DictWriter(f, fieldnames=FIELDS)
        wr.writeheader()
        for r in runs:
            wr.writerow(r)

    levels = sorted({r["level"] for r in runs})
    vehicles = sorted({r["vehicle"] for r in runs})
    cell = defaultdict(list)
    for r in runs:
        cell[(r["level"], r["vehicle"])].append(r)

    def mean(xs):
        return sum(xs) / len(xs) if xs else None

    def cash_per_min(l, v):
        rs = cell[(l, v)]
        t = sum(r["time_s"] for r in rs)
        return sum(r["cash_earned"] for r in rs) / (t / 60) if t > 0 else None

    def completion(l, v):
        rs = cell[(l, v)]
        return 100 * sum(r["result"] == "completed" for r in rs) / len(rs) if rs else None

    def wrecks_per_km(l, v):
        rs = cell[(l, v)]
        km = sum(r["distance_m"] for r in rs) / 1000
        return sum(r["wrecks"] for r in rs) / km if km > 0 else None

    never = [l for l in levels if not any(r["result"] == "completed" for v in vehicles for r in cell[(l, v)])]
    # The better choice on a level: the highest completion rate, then the most cash per minute.
    best = {}
    for l in levels:
        ranked = sorted(vehicles, key=lambda v: (completion(l, v) or 0, cash_per_min(l, v) or 0), reverse=True)
        best[l] = ranked[0] if ranked else None
    never_best = [v for v in vehicles if v not in best.values()]

    charts = {
        "cash_per_minute": grouped_bars("Cash per minute of driving", "cash / min", levels, vehicles,
                                        cash_per_min, flagged=never),
        "completion_rate": grouped_bars("Completion rate", "% of seeds completed", levels, vehicles,
                                        completion, top=100, flagged=never),
        "wrecks_per_km": grouped_bars("Wrecks per km", "wrecks / km", levels, vehicles, wrecks_per_km,
                                      fmt="{:.3f}", flagged=never),
    }
    for name, svg in charts.items():
        with open(os.path.join(out_dir, name + ".svg"), "w") as f:
            f.write(svg)

    game = sum(r["time_s"] for r in runs)
    speedup = game / wall if wall > 0 else 0
    seeds = sorted({r["seed"] for r in runs})
    done = sum(r["result"] == "completed" for r in runs)
    p = ["<!doctype html><html><head><meta charset='utf-8'><title>Zorvanta balance report</title>",
         "<style>body{font-family:sans-serif;margin:2em;max-width:960px}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}.flag{color:#a00;font-weight:bold}"
         "</style></head><body>",
         "<h1>Balance report</h1>",
         f"<p>Autopilot style <b>{html.escape(style)}</b>; {len(runs)} runs: levels {levels[0] if levels else '-'}"
         f"&ndash;{levels[-1] if levels else '-'}, vehicles {', '.join(map(str, vehicles))}, seeds "
         f"{', '.join(map(str, seeds))}; {done} completed.</p>",
         f"<p>{game:.0f} s of game time in {wall:.1f} s of wall time with {html.escape(jobs)} parallel "
         f"processes: <b>{speedup:.0f}&times;</b> real time.</p>",
         "<h2>Flags</h2><ul>"]
    if never:
        p.append(f"<li class='flag'>No vehicle completes level(s) {', '.join(map(str, never))} "
                 f"(shaded in the charts).</li>")
    else:
        p.append("<li>Every level is completed by at least one vehicle.</li>")
    if never_best:
        p.append(f"<li class='flag'>Never the better choice (highest completion, then cash per minute, on no "
                 f"level): vehicle(s) {', '.join(map(str, never_best))}.</li>")
    else:
        p.append("<li>Every vehicle is the better choice on some level.</li>")
    p.append("<li>Better choice per level: " +
             ", ".join(f"{l}: vehicle {best[l]}" for l in levels) + ".</li></ul>")
    for name, svg in charts.items():
        p.append(f"<h2>{name.replace('_', ' ')}</h2>{svg}")
    p.append("<h2>Per level and vehicle</h2><table><tr><th>level</th><th>vehicle</th><th>completed</th>"
             "<th>cash/min</th><th>mean time s</th><th>mean near misses</th><th>mean over-speeding s</th>"
             "<th>kills</th><th>wrecks/km</th></tr>")
    for l in levels:
        for v in vehicles:
            rs = cell[(l, v)]
            p.append(f"<tr><td>{l}</td><td>{v}</td><td>{completion(l, v):.0f}%</td>"
                     f"<td>{cash_per_min(l, v) or 0:.0f}</td><td>{mean([r['time_s'] for r in rs]):.0f}</td>"
                     f"<td>{mean([r['near_misses'] for r in rs]):.1f}</td>"
                     f"<td>{mean([r['over_speeding_s'] for r in rs]):.1f}</td>"
                     f"<td>{sum(r['kills'] for r in rs)}</td><td>{wrecks_per_km(l, v) or 0:.3f}</td></tr>")
    p.append("</table><p>Every run: <a href='runs.csv'>runs.csv</a>.</p></body></html>")
    with open(os.path.join(out_dir, "index.html"), "w") as f:
        f.write("\n".join(p))
    print(f"balance: {len(runs)} runs, {done} completed, {game:.0f} s of game time in {wall:.1f} s "
          f"({speedup:.0f}x real time)")
    if never:
        print(f"balance: no vehicle completes level(s) {', '.join(map(str, never))}")
    if never_best:
        print(f"balance: never the better choice: vehicle(s) {', '.join(map(str, never_best))}")


if __name__ == "__main__":
    main()

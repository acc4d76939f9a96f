#!/usr/bin/python3
"""Charts of a Ledgehop data directory's analytics records, on one page.

Reads DATA_DIR/analytics/*.jsonl (with their rotated predecessors *.jsonl.1, .2, ...):
the Firebase events (ad_impression: revenue), the GameAnalytics records (progression:
the level funnel; impression: a count to compare with) and the simulated networks' load
records (adloads.jsonl: requests and fills per ad unit). Prints the figures it plots as
text tables and writes one page (PNG, PDF or SVG, by the name's extension) with revenue
by format and by network over time, impressions per minute, the fill rate per ad unit
and the progression funnel per level.

    tools/charts/analytics_charts.py DATA_DIR [--out PAGE.png]

Runs on Debian's python3 with python3-matplotlib (scripts/setup installs it). A line
that is not a valid record is reported with its file and line number and skipped. Exit
status: 0 when the page was written, 2 when there is nothing to read, 3 when the page
cannot be written.
"""

import argparse
import collections
import datetime
import glob
import json
import math
import os
import re
import sys

# Seconds of timeline below which the time axes count seconds rather than minutes.
SECONDS_AXIS_LIMIT = 180.0
# One bar of the impressions chart, in seconds.
IMPRESSION_BIN = 60.0
# Room after the last record on the time axes, so an event at the very end shows its step.
TIME_AXIS_MARGIN = 1.04

FUNNEL_STEPS = ('starts', 'fails', 'revives', 'wins')


class Record:
    """One analytics record with where it came from and when it happened."""

    __slots__ = ('data', 'source', 'line', 'wall', 'clock', 't')

    def __init__(self, data, source, line, wall, clock):
        self.data = data
        self.source = source  # file base name, e.g. "firebase.jsonl"
        self.line = line      # "analytics/firebase.jsonl.1:12", for messages
        self.wall = wall      # wall-clock seconds since the epoch, or None
        self.clock = clock    # seconds on the run's SDK clock, or None
        self.t = 0.0          # seconds on the timeline of all runs laid end to end


def warn(message):
    print(message, file=sys.stderr)


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def parse_wall(text):
    if not isinstance(text, str):
        return None
    try:
        stamp = datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%S.%fZ')
    except ValueError:
        return None
    return stamp.replace(tzinfo=datetime.timezone.utc).timestamp()


def record_files(folder):
    """The record files of `folder`, grouped by base name, each group oldest first."""
    groups = collections.defaultdict(list)
    for path in glob.glob(os.path.join(folder, '*.jsonl*')):
        name = os.path.basename(path)
        match = re.fullmatch(r'(.+\.jsonl)(?:\.(\d+))?', name)
        if not match or not os.path.isfile(path):
            continue
        # The writer moves the full file to .1 and older ones up: .3 is the oldest.
        age = int(match.group(2)) if match.group(2) else 0
        groups[match.group(1)].append((age, path))
    return {base: [p for _, p in sorted(files, reverse=True)] for base, files in groups.items()}


def read_records(folder, shown_root):
    """Every valid record of the folder's files; reports and skips the rest."""
    records = []
    skipped = 0
    files = record_files(folder)
    for base in sorted(files):
        for path in files[base]:
            shown = os.path.relpath(path, shown_root)
            try:
                handle = open(path, 'rb')
            except OSError as error:
                warn(f'{shown}: cannot be read ({error.strerror}); skipped')
                skipped += 1
                continue
            with handle:
                for number, raw in enumerate(handle, start=1):
                    where = f'{shown}:{number}'
                    problem, data = parse_line(raw)
                    if problem:
                        warn(f'{where}: {problem}; line skipped')
                        skipped += 1
                        continue
                    clock = data.get('clock')
                    records.append(Record(data, base, where, parse_wall(data.get('time')),
                                          clock if is_number(clock) and clock >= 0 else None))
    return files, records, skipped


def parse_line(raw):
    """(problem, record): the problem is None when the line holds a record."""
    try:
        text = raw.decode('utf-8')
    except UnicodeDecodeError as error:
        return f'not UTF-8 text (byte {error.start + 1})', None
    if not text.strip():
        return 'empty line', None
    try:
        data = json.loads(text)
    except json.JSONDecodeError as error:
        return f'not valid JSON ({error.msg} at column {error.colno})', None
    except RecursionError:
        return 'not valid JSON (nested too deeply)', None
    if not isinstance(data, dict):
        return 'not a JSON object', None
    if not isinstance(data.get('type'), str):
        return 'no "type" text', None
    return None, data


def lay_out_timeline(records):
    """Sets each record's time on one timeline; returns the runs' start times and the end.

    Every start of the game starts the SDK clock at 0 and appends to the same files, so a
    file's clock going back marks a new run. The files of one run are matched by wall-clock
    order: a run's segment of a file joins the latest run that has none of that file yet.
    Records without a clock (older files) count wall-clock seconds from their run's start.
    """
    segments = []  # [source, records]
    current = {}
    for r in records:
        segment = current.get(r.source)
        previous = segment[1][-1] if segment else None
        new_run = previous is None or (
            (r.clock is None) != (previous.clock is None)
            or (r.clock is not None and r.clock < previous.clock)
            or (r.clock is None and r.wall is not None and previous.wall is not None
                and r.wall < previous.wall))
        if new_run:
            segment = [r.source, []]
            segments.append(segment)
            current[r.source] = segment
        segment[1].append(r)

    def first_wall(segment):
        walls = [r.wall for r in segment[1] if r.wall is not None]
        return min(walls) if walls else math.inf

    runs = []  # each a dict: source -> segment records
    for segment in sorted(segments, key=first_wall):
        if not runs or segment[0] in runs[-1]:
            runs.append({})
        runs[-1][segment[0]] = segment[1]

    starts = []
    offset = 0.0
    for run in runs:
        walls = [r.wall for rs in run.values() for r in rs if r.clock is None and r.wall is not None]
        base = min(walls) if walls else 0.0
        end = 0.0
        for rs in run.values():
            for r in rs:
                local = r.clock if r.clock is not None else (r.wall - base if r.wall else 0.0)
                r.t = offset + local
                end = max(end, local)
        starts.append(offset)
        offset += end
    return starts, offset


class Figures:
    """What the page shows, counted from the records."""

    def __init__(self):
        self.impressions = []  # (t, format, network label, value, currency)
        self.ga_impressions = 0
        self.loads = collections.OrderedDict()  # unit key -> counts
        self.funnel = collections.defaultdict(lambda: dict.fromkeys(FUNNEL_STEPS, 0))
        self.other_progressions = collections.Counter()


def revenue_of(r):
    """(format, network label, value, currency) of an ad_impression event, or a problem."""
    params = r.data.get('params')
    if not isinstance(params, dict):
        return 'an ad_impression without "params"'
    platform, source = params.get('ad_platform'), params.get('ad_source')
    ad_format, value = params.get('ad_format'), params.get('value')
    currency = params.get('currency')
    for name, field in (('ad_platform', platform), ('ad_source', source),
                        ('ad_format', ad_format), ('currency', currency)):
        if not isinstance(field, str):
            return f'an ad_impression whose "{name}" is not text'
    if not is_number(value) or value < 0:
        return 'an ad_impression whose "value" is not a number of 0 or more'
    # "Admob_Banner", "Applovin_Rewarded": the format follows the platform's prefix.
    fmt = ad_format.split('_', 1)[1] if '_' in ad_format else ad_format
    return fmt, f'{platform} / {source}', float(value), currency


def count(records):
    figures = Figures()
    for r in sorted(records, key=lambda r: r.t):
        kind = r.data['type']
        problem = None
        if r.source == 'firebase.jsonl' and kind == 'event' and r.data.get('name') == 'ad_impression':
            result = revenue_of(r)
            if isinstance(result, str):
                problem = result
            else:
                figures.impressions.append((r.t,) + result)
        elif r.source == 'gameanalytics.jsonl' and kind == 'impression':
            figures.ga_impressions += 1
        elif r.source == 'gameanalytics.jsonl' and kind == 'progression':
            problem = count_progression(figures, r.data)
        elif r.source == 'adloads.jsonl' and kind in ('request', 'answer'):
            problem = count_load(figures, r.data)
        if problem:
            warn(f'{r.line}: {problem}; record skipped')
    return figures


def count_progression(figures, data):
    status, first, second = data.get('status'), data.get('progression01'), data.get('progression02', '')
    if not isinstance(status, str) or not isinstance(first, str) or not isinstance(second, str):
        return 'a progression record without text "status" and "progression01"'
    if not first.startswith('Level_'):
        figures.other_progressions[f'{first} {status} {second}'.strip()] += 1
        return None
    steps = figures.funnel[first]
    if status == 'Start':
        steps['starts'] += 1
    elif status == 'Fail':
        steps['fails'] += 1
    elif status == 'Complete':
        steps['revives' if second == '_Revived' else 'wins'] += 1
    else:
        return f'a progression record of unknown status "{status}"'
    return None


def count_load(figures, data):
    network, fmt, unit = data.get('network'), data.get('format'), data.get('adUnitId')
    if not all(isinstance(v, str) for v in (network, fmt, unit)):
        return 'a load record without text "network", "format" and "adUnitId"'
    counts = figures.loads.setdefault((network, fmt, unit), collections.Counter())
    if data['type'] == 'request':
        counts['requests'] += 1
        return None
    result = data.get('result')
    if not isinstance(result, str):
        return 'a load answer without a "result"'
    counts['answers'] += 1
    counts['fills' if result == 'filled' else result] += 1
    return None


# ---------------------------------------------------------------------------
# the text tables

def money(value):
    return f'{value:.6f}'


def rate(fills, requests):
    return f'{100.0 * fills / requests:.1f}%' if requests else '-'


def revenue_totals(figures, key):
    """{(name, currency): [impressions, revenue]} with key 1 (format) or 2 (network)."""
    totals = collections.OrderedDict()
    for item in sorted(figures.impressions, key=lambda i: (i[key], i[4])):
        entry = totals.setdefault((item[key], item[4]), [0, 0.0])
        entry[0] += 1
        entry[1] += item[3]
    return totals


def print_tables(out, folder, files, records, skipped, starts, end, figures):
    names = ', '.join(f'{b} ({len(p)} file{"s" if len(p) > 1 else ""})' for b, p in sorted(files.items()))
    print(f'Analytics of {folder}: {len(records)} records from {names}', file=out)
    print(f'runs: {len(starts)}  timeline: {end:.1f} s on the SDK clock  lines skipped: {skipped}',
          file=out)
    for title, key in (('Revenue by format', 1), ('Revenue by network (platform / source)', 2)):
        print(f'\n{title}: Firebase ad_impression events', file=out)
        print(f'  {"name":<40} {"currency":>8} {"impressions":>11} {"revenue":>12}', file=out)
        for (name, currency), (n, value) in revenue_totals(figures, key).items():
            print(f'  {name:<40} {currency:>8} {n:>11} {money(value):>12}', file=out)
        by_currency = collections.Counter()
        for item in figures.impressions:
            by_currency[item[4]] += item[3]
        for currency, value in sorted(by_currency.items()):
            n = sum(1 for i in figures.impressions if i[4] == currency)
            print(f'  {"total":<40} {currency:>8} {n:>11} {money(value):>12}', file=out)
    print(f'  GameAnalytics impression records: {figures.ga_impressions}', file=out)

    formats = sorted({i[1] for i in figures.impressions})
    print('\nImpressions per minute of the timeline (1: its first minute)', file=out)
    print('  ' + ' '.join([f'{"minute":>6}'] + [f'{f:>12}' for f in formats] + [f'{"total":>6}']),
          file=out)
    for minute, per_format in impressions_per_bin(figures, formats, end):
        cells = [f'{per_format[f]:>12}' for f in formats]
        print('  ' + ' '.join([f'{minute + 1:>6}'] + cells + [f'{sum(per_format.values()):>6}']),
              file=out)

    print('\nFill rate per ad unit: analytics/adloads.jsonl', file=out)
    if not figures.loads:
        print('  no load records (older data directories have no adloads.jsonl)', file=out)
    else:
        print(f'  {"network":<7} {"format":<12} {"ad unit":<42} {"requests":>8} {"fills":>6} '
              f'{"failed":>6} {"no answer":>9} {"fill rate":>9}', file=out)
        for (network, fmt, unit), c in sorted(figures.loads.items()):
            failed = c['answers'] - c['fills']
            print(f'  {network:<7} {fmt:<12} {unit:<42} {c["requests"]:>8} {c["fills"]:>6} '
                  f'{failed:>6} {max(0, c["requests"] - c["answers"]):>9} '
                  f'{rate(c["fills"], c["requests"]):>9}', file=out)

    print('\nProgression funnel per level: GameAnalytics progression events', file=out)
    print(f'  {"level":<12} ' + ' '.join(f'{s:>7}' for s in FUNNEL_STEPS), file=out)
    for level in sorted_levels(figures.funnel):
        print(f'  {level:<12} ' + ' '.join(f'{figures.funnel[level][s]:>7}' for s in FUNNEL_STEPS),
              file=out)
    if not figures.funnel:
        print('  no level progression events', file=out)
    for name, n in sorted(figures.other_progressions.items()):
        print(f'  other: {name} x{n}', file=out)


def impressions_per_bin(figures, formats, end):
    bins = max(1, math.ceil(end / IMPRESSION_BIN))
    table = [collections.Counter({f: 0 for f in formats}) for _ in range(bins)]
    for t, fmt, *_ in figures.impressions:
        table[min(bins - 1, int(t // IMPRESSION_BIN))][fmt] += 1
    return list(enumerate(table))


def sorted_levels(funnel):
    def key(name):
        suffix = name[len('Level_'):]
        return (0, int(suffix), '') if suffix.isdigit() else (1, 0, suffix)
    return sorted(funnel, key=key)


# ---------------------------------------------------------------------------
# the page

def draw_page(path, folder, starts, end, figures):
    import matplotlib
    matplotlib.use('Agg')  # files only, no display needed
    import matplotlib.pyplot as plt

    seconds = end < SECONDS_AXIS_LIMIT
    scale, unit = (1.0, 's') if seconds else (60.0, 'min')
    fig, axes = plt.subplots(3, 2, figsize=(16, 15))
    fig.suptitle(f'Ledgehop analytics: {folder}', fontsize=15)

    for ax, key, title in ((axes[0][0], 1, 'Revenue by format (cumulative)'),
                           (axes[0][1], 2, 'Revenue by network: platform / source (cumulative)')):
        draw_cumulative(ax, figures, key, end, scale)
        ax.set_title(title)
        ax.set_xlabel(f'time on the SDK clock ({unit})')
        mark_runs(ax, starts, scale)

    draw_impressions(axes[1][0], figures, end)
    draw_fill_rates(axes[1][1], figures)
    draw_funnel(axes[2][0], figures)
    draw_summary(axes[2][1], starts, end, figures)
    fig.tight_layout(rect=(0, 0, 1, 0.97))
    fig.savefig(path, dpi=100)
    plt.close(fig)


def draw_cumulative(ax, figures, key, end, scale):
    currencies = {i[4] for i in figures.impressions}
    series = collections.defaultdict(list)
    for item in figures.impressions:
        label = item[key] if len(currencies) == 1 else f'{item[key]} ({item[4]})'
        series[label].append((item[0], item[3]))
    for label in sorted(series):
        xs, ys, total = [0.0], [0.0], 0.0
        for t, value in series[label]:
            total += value
            xs.append(t / scale)
            ys.append(total)
        xs.append(end / scale)
        ys.append(total)
        ax.step(xs, ys, where='post', label=f'{label}: {total:.4f}')
    if series:
        ax.legend(fontsize=8, loc='upper left')
        ax.set_ylabel('revenue' + (f' ({currencies.pop()})' if len(currencies) == 1 else ''))
    else:
        empty(ax, 'no ad_impression events in firebase.jsonl')
    ax.set_xlim(0, max(end / scale, 1e-9) * TIME_AXIS_MARGIN)
    ax.grid(alpha=0.3)


def mark_runs(ax, starts, scale):
    for n, start in enumerate(starts[1:], start=2):
        ax.axvline(start / scale, color='grey', linestyle='--', linewidth=0.8)
        ax.annotate(f'run {n}', (start / scale, 1), xycoords=('data', 'axes fraction'),
                    fontsize=8, color='grey', ha='left', va='top')


def draw_impressions(ax, figures, end):
    formats = sorted({i[1] for i in figures.impressions})
    table = impressions_per_bin(figures, formats, end)
    bottom = [0] * len(table)
    for fmt in formats:
        heights = [row[fmt] for _, row in table]
        ax.bar([m + 1 for m, _ in table], heights, bottom=bottom, label=fmt, width=0.8)
        bottom = [b + h for b, h in zip(bottom, heights)]
    ax.set_title('Paid impressions per minute, by format')
    ax.set_xlabel('minute of the timeline (1: its first minute)')
    ax.set_xlim(0.4, len(table) + 0.6)
    if len(table) <= 20:
        ax.set_xticks(range(1, len(table) + 1))
    else:
        ax.xaxis.set_major_locator(integer_ticks())
    ax.yaxis.set_major_locator(integer_ticks())
    ax.set_ylabel('impressions')
    if formats:
        ax.legend(fontsize=8)
    else:
        empty(ax, 'no paid impressions')
    ax.grid(axis='y', alpha=0.3)


def draw_fill_rates(ax, figures):
    ax.set_title('Fill rate per ad unit: load requests and fills')
    if not figures.loads:
        empty(ax, 'no load records (analytics/adloads.jsonl)')
        return
    units = sorted(figures.loads)
    ys = range(len(units))
    requests = [figures.loads[u]['requests'] for u in units]
    fills = [figures.loads[u]['fills'] for u in units]
    ax.barh([y + 0.2 for y in ys], requests, height=0.4, color='#b8c4d6', label='requests')
    ax.barh([y - 0.2 for y in ys], fills, height=0.4, color='#2f6db5', label='fills')
    for y, r, f in zip(ys, requests, fills):
        ax.annotate(f' {rate(f, r)}', (max(r, f), y), va='center', fontsize=8)
    ax.set_yticks(list(ys))
    ax.set_yticklabels([f'{n} {f}\n{u}' for n, f, u in units], fontsize=7)
    ax.invert_yaxis()
    ax.set_xlabel('loads')
    ax.set_xlim(0, max(requests + fills) * 1.2 or 1)
    ax.xaxis.set_major_locator(integer_ticks())
    ax.legend(fontsize=8, loc='upper right', bbox_to_anchor=(1, -0.05), ncol=2)
    ax.grid(axis='x', alpha=0.3)


def draw_funnel(ax, figures):
    ax.set_title('Progression funnel per level (GameAnalytics)')
    levels = sorted_levels(figures.funnel)
    if not levels:
        empty(ax, 'no level progression events')
        return
    colours = {'starts': '#7a8ca8', 'fails': '#d0543f', 'revives': '#e0a030', 'wins': '#3f9b4f'}
    width = 0.8 / len(FUNNEL_STEPS)
    for n, step in enumerate(FUNNEL_STEPS):
        xs = [i + (n - 1.5) * width for i in range(len(levels))]
        heights = [figures.funnel[level][step] for level in levels]
        bars = ax.bar(xs, heights, width=width, label=step, color=colours[step])
        ax.bar_label(bars, fontsize=8)
    ax.set_xticks(range(len(levels)))
    ax.set_xticklabels(levels)
    pad = max(0.0, (3 - len(levels)) / 2)  # a lone level keeps bars of a readable width
    ax.set_xlim(-0.5 - pad, len(levels) - 0.5 + pad)
    ax.set_ylabel('events')
    ax.yaxis.set_major_locator(integer_ticks())
    ax.legend(fontsize=8)
    ax.grid(axis='y', alpha=0.3)


def draw_summary(ax, starts, end, figures):
    ax.axis('off')
    lines = [f'runs: {len(starts)}   timeline: {end:.1f} s on the SDK clock', '']
    for title, key in (('revenue by format', 1), ('revenue by network', 2)):
        lines.append(title)
        for (name, currency), (n, value) in revenue_totals(figures, key).items():
            lines.append(f'  {name:<34} {n:>4} x  {money(value)} {currency}')
        lines.append('')
    lines.append(f'paid impressions (Firebase): {len(figures.impressions)}   '
                 f'GameAnalytics impression records: {figures.ga_impressions}')
    requests = sum(c['requests'] for c in figures.loads.values())
    fills = sum(c['fills'] for c in figures.loads.values())
    lines.append(f'loads: {requests} requests, {fills} fills ({rate(fills, requests)})')
    ax.text(0, 1, '\n'.join(lines), family='monospace', fontsize=9, va='top')


def integer_ticks():
    from matplotlib.ticker import MaxNLocator
    return MaxNLocator(integer=True)


def empty(ax, text):
    ax.text(0.5, 0.5, text, ha='center', va='center', transform=ax.transAxes, color='grey')
    ax.set_xticks([])
    ax.set_yticks([])


# ---------------------------------------------------------------------------

def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('data_dir', help="the game's data directory (holds analytics/)")
    parser.add_argument('--out', help='the page to write: .png, .pdf or .svg '
                                      '(default: DATA_DIR/analytics-charts.png)')
    args = parser.parse_args(argv)

    folder = os.path.join(args.data_dir, 'analytics')
    if not os.path.isdir(folder):
        warn(f'analytics_charts: no analytics folder at {folder}: '
             'run the game with --data-dir pointing there first')
        return 2
    files, records, skipped = read_records(folder, args.data_dir)
    if not files:
        warn(f'analytics_charts: {folder} holds no .jsonl files')
        return 2
    if not records:
        warn(f'analytics_charts: the .jsonl files of {folder} hold no valid records')
        return 2

    starts, end = lay_out_timeline(records)
    figures = count(records)
    print_tables(sys.stdout, args.data_dir, files, records, skipped, starts, end, figures)

    out = args.out or os.path.join(args.data_dir, 'analytics-charts.png')
    if os.path.splitext(out)[1].lower() not in ('.png', '.pdf', '.svg'):
        warn(f'analytics_charts: {out}: the page must be a .png, .pdf or .svg file')
        return 3
    try:
        draw_page(out, args.data_dir, starts, end, figures)
    except ImportError:
        warn('analytics_charts: matplotlib is missing: install python3-matplotlib '
             '(scripts/setup does) and run this with /usr/bin/python3')
        return 3
    except OSError as error:
        warn(f'analytics_charts: cannot write {out} ({error.strerror})')
        return 3
    print(f'\npage: {out}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

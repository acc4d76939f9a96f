#!/usr/bin/python3
"""Plays the revive replay headless into a scratch data directory, runs the charts tool on it
and checks every figure it prints against counts made here from the JSON lines, then feeds it
rotated files, a second run, broken lines and empty folders.

    check_analytics_charts.py LEDGEHOP TOOL SOURCE_DIR SCRATCH_DIR

The counts below read the records with the standard JSON module and nothing of the tool.
"""

import collections
import json
import os
import re
import shutil
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f'FAIL: {message}', file=sys.stderr)


def run_tool(tool, data_dir, out):
    done = subprocess.run([sys.executable, tool, data_dir, '--out', out],
                          capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def play_replay(program, source_dir, data_dir):
    replay = os.path.join(source_dir, 'assets', 'replays', 'level2_revive.json')
    done = subprocess.run([program, '--headless', '--assets', os.path.join(source_dir, 'assets'),
                           '--replay', replay, '--data-dir', data_dir],
                          capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        sys.exit(f'the replay failed ({done.returncode}):\n{done.stdout}\n{done.stderr}')


def records(path):
    with open(path, encoding='utf-8') as handle:
        return [json.loads(line) for line in handle]


def expected_counts(analytics):
    """The figures, counted from the JSON lines of `analytics` (current files only)."""
    revenue_format = collections.defaultdict(lambda: [0, 0.0])
    revenue_network = collections.defaultdict(lambda: [0, 0.0])
    for r in records(os.path.join(analytics, 'firebase.jsonl')):
        if r['type'] == 'event' and r['name'] == 'ad_impression':
            p = r['params']
            fmt = p['ad_format'][p['ad_format'].index('_') + 1:]
            for table, key in ((revenue_format, fmt),
                               (revenue_network, f"{p['ad_platform']} / {p['ad_source']}")):
                table[key][0] += 1
                table[key][1] += p['value']
    ga_impressions = 0
    funnel = collections.defaultdict(lambda: [0, 0, 0, 0])  # starts fails revives wins
    for r in records(os.path.join(analytics, 'gameanalytics.jsonl')):
        if r['type'] == 'impression':
            ga_impressions += 1
        if r['type'] == 'progression' and r['progression01'].startswith('Level_'):
            step = {('Start', '_Start'): 0, ('Fail', 'Failed'): 1, ('Complete', '_Revived'): 2,
                    ('Complete', 'Completed'): 3}[(r['status'], r['progression02'])]
            funnel[r['progression01']][step] += 1
    loads = collections.defaultdict(lambda: [0, 0])  # requests, fills
    for r in records(os.path.join(analytics, 'adloads.jsonl')):
        key = (r['network'], r['format'], r['adUnitId'])
        if r['type'] == 'request':
            loads[key][0] += 1
        elif r['result'] == 'filled':
            loads[key][1] += 1
    return revenue_format, revenue_network, ga_impressions, funnel, loads


def sections(text):
    """The printed tables: title line -> its indented lines."""
    tables, title = {}, None
    for line in text.splitlines():
        if line and not line.startswith(' '):
            title = line
            tables[title] = []
        elif line.strip() and title:
            tables[title].append(line.strip())
    return tables


def section(tables, prefix):
    found = [lines for title, lines in tables.items() if title.startswith(prefix)]
    check(len(found) == 1, f'one table "{prefix}" printed')
    return found[0][1:] if found else []  # without the header row


def printed_figures(text):
    tables = sections(text)
    revenue = []
    for prefix in ('Revenue by format', 'Revenue by network'):
        table = {}
        for line in section(tables, prefix):
            m = re.fullmatch(r'(.+?)\s+(\w+)\s+(\d+)\s+([\d.]+)', line)
            if m:
                table[m.group(1)] = (int(m.group(3)), float(m.group(4)))
            elif line.startswith('GameAnalytics impression records:'):
                table['GameAnalytics'] = int(line.split(':')[1])
        revenue.append(table)
    per_minute = []
    for line in section(tables, 'Impressions per minute'):
        per_minute.append([int(v) for v in line.split()])
    loads = {}
    for line in section(tables, 'Fill rate per ad unit'):
        cells = line.split()
        loads[tuple(cells[:3])] = (int(cells[3]), int(cells[4]), cells[7])
    funnel = {}
    for line in section(tables, 'Progression funnel'):
        cells = line.split()
        if cells[0].startswith('Level_'):
            funnel[cells[0]] = [int(v) for v in cells[1:5]]
    return revenue, per_minute, loads, funnel


def compare(name, text, analytics, runs):
    revenue_format, revenue_network, ga_impressions, funnel, loads = expected_counts(analytics)
    (by_format, by_network), per_minute, printed_loads, printed_funnel = printed_figures(text)
    check(f'runs: {runs} ' in text, f'{name}: {runs} run(s) found')
    for label, expected, printed in (('format', revenue_format, by_format),
                                     ('network', revenue_network, by_network)):
        total = printed.pop('total', None)
        printed.pop('GameAnalytics', None)
        got = {k: (n, round(v, 6)) for k, (n, v) in printed.items()}
        want = {k: (n, round(v, 6)) for k, (n, v) in expected.items()}
        check(got == want, f'{name}: revenue by {label} {got} == {want}')
        n_all = sum(n for n, _ in expected.values())
        v_all = sum(v for _, v in expected.values())
        check(total == (n_all, round(v_all, 6)), f'{name}: total by {label} {total}')
    check(f'GameAnalytics impression records: {ga_impressions}' in text,
          f'{name}: {ga_impressions} GameAnalytics impressions')
    paid = sum(n for n, _ in revenue_format.values())
    check(per_minute and sum(row[-1] for row in per_minute) == paid,
          f'{name}: impressions per minute add up to the {paid} paid impressions')
    check(all(sum(row[1:-1]) == row[-1] for row in per_minute),
          f'{name}: each minute\'s formats add up to its total')
    want_loads = {k: (r, f) for k, (r, f) in loads.items()}
    got_loads = {k: (r, f) for k, (r, f, _) in printed_loads.items()}
    check(got_loads == want_loads, f'{name}: requests and fills {got_loads} == {want_loads}')
    for key, (requests, fills, shown) in printed_loads.items():
        check(shown == f'{100.0 * fills / requests:.1f}%', f'{name}: fill rate of {key}: {shown}')
    check(printed_funnel == dict(funnel), f'{name}: funnel {printed_funnel} == {dict(funnel)}')
    return revenue_format, funnel


def check_page(name, path):
    with open(path, 'rb') as handle:
        head = handle.read(8)
    check(head == b'\x89PNG\r\n\x1a\n', f'{name}: the page is a PNG')
    check(os.path.getsize(path) > 20000, f'{name}: the page holds drawings')


def main(program, tool, source_dir, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    data = os.path.join(scratch, 'data')
    play_replay(program, source_dir, data)
    analytics = os.path.join(data, 'analytics')

    page = os.path.join(scratch, 'page.png')
    code, out, err = run_tool(tool, data, page)
    check(code == 0, f'the tool succeeds on the replay ({code}): {err}')
    check(err == '', f'no line of a fresh run is reported: {err}')
    revenue, funnel = compare('replay', out, analytics, 1)
    check_page('replay', page)
    # The replay dies once, is revived by a rewarded ad and wins: its own expectation.
    check(dict(funnel) == {'Level_1': [1, 1, 1, 1]}, f'the replay\'s funnel: {dict(funnel)}')
    check(revenue.get('Rewarded', [0])[0] == 1, 'the rewarded ad of the revive is paid once')

    # The same records split across a rotated file give the same figures.
    rotated = os.path.join(scratch, 'rotated')
    shutil.copytree(data, rotated)
    current = os.path.join(rotated, 'analytics', 'firebase.jsonl')
    with open(current, encoding='utf-8') as handle:
        lines = handle.readlines()
    with open(current + '.1', 'w', encoding='utf-8') as handle:
        handle.writelines(lines[:3])
    with open(current, 'w', encoding='utf-8') as handle:
        handle.writelines(lines[3:])
    code, out_rotated, _ = run_tool(tool, rotated, os.path.join(scratch, 'rotated.png'))
    check(code == 0, 'the tool succeeds on rotated files')
    check('firebase.jsonl (2 files)' in out_rotated, 'the rotated file is read')
    strip = lambda text: text[text.index('\n', text.index('\n') + 1):text.rindex('page:')]
    check(strip(out_rotated) == strip(out), 'rotated files give the same figures')

    # A second run appended to the same folder is laid after the first.
    play_replay(program, source_dir, data)
    code, out_twice, _ = run_tool(tool, data, page)
    check(code == 0, 'the tool succeeds on two runs')
    _, funnel_twice = compare('two runs', out_twice, analytics, 2)
    check(dict(funnel_twice) == {'Level_1': [2, 2, 2, 2]}, f'two runs\' funnel: {dict(funnel_twice)}')
    one = float(re.search(r'timeline: ([\d.]+) s', out).group(1))
    two = float(re.search(r'timeline: ([\d.]+) s', out_twice).group(1))
    check(1.9 * one < two <= 2.1 * one, f'two runs take twice the timeline ({one} s, {two} s)')

    # Broken lines are named with file and line and skipped; the rest is still counted.
    broken = os.path.join(scratch, 'broken')
    shutil.copytree(rotated, broken)
    ga = os.path.join(broken, 'analytics', 'gameanalytics.jsonl')
    ga_lines = sum(1 for _ in open(ga, encoding='utf-8'))
    with open(ga, 'ab') as handle:
        handle.write(b'{"type": "progression", "status": "Start", "progression01": 7}\n')
        handle.write(b'[1, 2]\n\xff\xfe\n\n')
        handle.write(b'{"time":"2026-12-26T05:54:15.925Z","clock":3,"type":"progr')
    code, out_broken, err = run_tool(tool, broken, os.path.join(scratch, 'broken.png'))
    check(code == 0, f'broken lines do not stop the page ({code})')
    for n in range(1, 6):
        check(f'analytics/gameanalytics.jsonl:{ga_lines + n}:' in err,
              f'line {ga_lines + n} is reported with its file: {err}')
    check(strip(out_broken).replace('lines skipped: 4', '') ==
          strip(out_rotated).replace('lines skipped: 0', ''), 'the good records keep their figures')

    # No folder, an empty folder, or files without records: a message and a failure.
    empty = os.path.join(scratch, 'empty')
    for name, make in (('missing', lambda: None),
                       ('empty', lambda: os.makedirs(os.path.join(empty, 'analytics'))),
                       ('blank', lambda: open(os.path.join(empty, 'analytics', 'firebase.jsonl'),
                                              'w').write('\n'))):
        make()
        code, out_empty, err = run_tool(tool, empty, os.path.join(scratch, 'none.png'))
        check(code == 2, f'{name} folder: exit 2, not {code}')
        check('analytics' in err and out_empty == '', f'{name} folder: a message naming it: {err}')
    check(not os.path.exists(os.path.join(scratch, 'none.png')), 'no page without records')

    if failures:
        print(f'{len(failures)} check(s) failed', file=sys.stderr)
        return 1
    print(out)
    return 0


if __name__ == '__main__':
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))

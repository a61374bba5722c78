#!/usr/bin/env python3
"""Groups bench/charges.sh's lines by kind of work into the table of docs/script-language.md.

usage: bench/charges.sh | bench/charges_table.py   (or bench/charges_table.py <saved output>)

A row whose ticks a call are the same on both inputs does work that does not grow with its data:
it goes to the last line, whatever its name. Each line gives, over the rows of its kind, the
range of what 10 million ticks take and of the factor, in the caches and then on 32 MB."""
import re
import sys

KINDS = [
    ("Texts read or changed a byte at a time (`print`, `error`, `tolower`, `toupper`, `strip`, `escape`, "
     "`format`, `printf`, `tointeger`)",
     "a tick per 16 bytes read, 4 bytes a tick changed one at a time, the text made in one block",
     r"^(print|error|string\.to(lower|upper|integer|float)|l?r?strip|strip|escape|format|printf)$"),
    ("Texts searched (`find`, `split`, `regexp` steps, `startswith`)",
     "a tick per 16 bytes read, per step, per piece made; 256 bytes compared in one block",
     r"^(string\.find|split|regexp\.(search|capture|match)|startswith|endswith|getenv)$"),
    ("Long texts made (`slice`, joined, doubled, appended to), texts made anew, compared and looked up",
     "made and copied in one block; a tick a key looked up and a chain step; a long text hashed, 4 characters a tick; a comparison a tick",
     r"^(string\.slice|two texts joined|a text (doubled|appended to|made that exists)|long text.*|texts compared)$"),
    ("Elements visited or moved (`array.find`, `reverse`, `slice`, `extend`, `insert`, `resize`, `clone`, "
     "`keys`, `foreach`, `acall`)",
     "a tick per element, 16 bytes made per value, 4 values copied a tick (a clone), 256 bytes moved in one block",
     r"^(array(\..*)?|table\.(keys|values|clear)|an array .*|a table cloned|foreach .*|function\.p?acall)$"),
    ("Callbacks (`map`, `apply`, `reduce`, `filter`, a `sort`'s comparator)",
     "8 ticks a callback, besides its own", None),
    ("Comparisons (`sort`)", "a tick per comparison, 4 a tick of integers", None),
    ("A table rebuilt as it grows or shrinks, a key added along a chain", "a tick per node, 16 per key moved",
     r"^(a table rebuilt.*|a new key along.*)$"),
    ("Chains: a table's, delegates, base classes", "a tick per node looked at, the first too (4 bases a tick)",
     r"^(a lookup along.*|a (metamethod|member) along.*|instanceof along.*)$"),
    ("A collection (`collectgarbage`)", "a tick per object and value marked or walked past",
     r"^(collectgarbage|resurrectunreachable)$"),
    ("Compiling (`compilestring`, `regexp`)", "two ticks a byte, the code made",
     r"^(compilestring|regexp\.constructor)$"),
    ("Blobs and files (`blob`, `readblob`, `writeblob`, `swap2`, `file`, `writeclosuretofile`)",
     "bytes made in one block, read or moved; 512 ticks a call on the system",
     r"^(blob\..*|file\..*|writeclosuretofile|loadfile|dofile|remove|rename)$"),
    ("Engine texts and paths (`setText`, `VFS.Normalize`, `VFS.AddSlash`, `drawImage`, look-ups by name, "
     "`MsgBox`)",
     "a tick per 256 bytes converted, 16 per pass, an entry walked (a name looked up not read to its end)",
     r"^(Gui\..*|VFS\..*|Script\..*|MsgBox)$"),
]
CALLBACKS = r"^(array\.(map|apply|reduce|filter)|table\.(map|filter))$"

LINE = re.compile(r"^(.{34}) (in the caches|32 MB) +(\d+) ticks +([\d.]+) ms +(\d+) x +([\d.e+-]+) +10M ticks: +([\d.e+-]+) s")


def main():
    text = open(sys.argv[1]).read() if len(sys.argv) > 1 else sys.stdin.read()
    loop = re.search(r"a plain loop: \d+ ticks a second \(10 million ticks in ([\d.]+) s\)", text)
    rows = {}
    order = []
    for line in text.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        name = m.group(1).strip()
        key = (name, len([k for k in order if k[0] == name and rows[k].get(m.group(2))]))
        if key not in rows:
            rows[key] = {}
            order.append(key)
        rows[key][m.group(2)] = (int(m.group(3)), float(m.group(7)), float(m.group(6)))
    groups = {kind[0]: {"in the caches": [], "32 MB": []} for kind in KINDS}
    still = []
    for key in order:
        name, _ = key
        row = rows[key]
        if len(row) == 2 and row["in the caches"][0] == row["32 MB"][0]:
            still.extend(row.values())
            continue
        kind = None
        if name == "array.sort":
            # The comparator's sort is a callback's.
            kind = KINDS[4][0] if key[1] == 1 else KINDS[5][0]
        elif re.match(CALLBACKS, name):
            kind = KINDS[4][0]
        else:
            for title, _, pattern in KINDS:
                if pattern and re.match(pattern, name):
                    kind = title
                    break
        if kind is None:
            # Named in no kind: a native whose work hardly grows (a value's text of its address).
            still.extend(row.values())
            continue
        for inp, value in row.items():
            groups[kind][inp].append(value)

    def span(values, i, fmt):
        lo, hi = min(v[i] for v in values), max(v[i] for v in values)
        return fmt(lo) if fmt(lo) == fmt(hi) else fmt(lo) + "-" + fmt(hi)

    def g(x):
        return "%.3g" % x

    print("| Work | Charged | 10 million ticks take | Factor |")
    print("|---|---|---|---|")
    print("| A plain loop of script | a tick a call or backward jump | %s s | 1 |" % (loop.group(1) if loop else "?"))
    for title, charged, _ in KINDS:
        c, l = groups[title]["in the caches"], groups[title]["32 MB"]
        if not c and not l:
            continue
        times = []
        factors = []
        if c:
            times.append(span(c, 1, g) + " s in the caches")
            factors.append(span(c, 2, g))
        if l:
            times.append(span(l, 1, g) + " s on 32 MB")
            factors.append(span(l, 2, g))
        print("| %s | %s | %s | %s |" % (title, charged, ", ".join(times), "; ".join(factors)))
    if still:
        print("| Natives whose work does not grow (`sin`, `getroottable`, a value's constructor, `clock`, ...) | "
              "4 ticks a call (32 the game's own), 512 a call on the system | %s s | %s |"
              % (span(still, 1, g), span(still, 2, g)))


main()

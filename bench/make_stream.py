#!/usr/bin/env python3
"""Writes the benchmarks' byte stream: what a busy line of machines would send a data logger.

Usage: make_stream.py OUT_FILE [--blocks N] [--seed S]

Each block is <Data id="N" ts="..."> with 4 to 16 children, between 156 and 2,000 bytes. The children are the
element names of bench/quendra/bench_settings.h: integers (some past 32 bits), floats in fixed and exponent
form, dates as "DD.MM.YYYY HH:NN:SS", short texts; a measurement may carry unit="..." and quality="...", and
some children are groups (Axis, Zone, ...) with no="N" and leaves of their own. Half the blocks are written
compact, half indented with CR LF. Blocks end with CR LF, and every 50th is followed by 10 to 40 bytes of line
noise (control bytes and bytes above 127 among them, never '<', so the noise cannot start a block).

The same seed and block count give the same bytes on every machine.
"""
import argparse
import datetime
import random

SMALLEST, LARGEST = 156, 2000

INTEGERS = ["Counter", "BatchNo", "Status", "ErrorCode", "Cycles", "PartCount", "Speed", "Level", "Position",
            "StepNo"]
FLOATS = ["Temperature", "Pressure", "Flow", "Voltage", "Current", "Weight", "Torque", "Humidity", "Density",
          "Viscosity"]
DATES = ["StartTime", "EndTime", "Timestamp", "LastService", "ProdDate"]
TEXTS = ["Operator", "Recipe", "Machine", "Comment", "Material", "Shift", "OrderId", "Line"]
GROUPS = ["Axis", "Zone", "Sensor", "Motor", "Station", "Tank"]
UNIT_OF = {"Temperature": "C", "Pressure": "bar", "Flow": "l/min", "Voltage": "V", "Current": "A",
           "Weight": "kg", "Torque": "Nm", "Humidity": "%", "Density": "kg/m3", "Viscosity": "mPas",
           "Speed": "rpm", "Level": "mm", "Position": "mm"}
QUALITIES = ["good", "bad", "uncertain", "192"]
PHRASES = ["OK", "NOK", "alpha", "beta", "night", "early", "late", "n/a", "Line 3", "Recipe-A7", "PET 0.5l",
           "Steel S235", "M-1002", "Mueller", "Schmidt", "check valve", "filter changed", "batch released"]
NOISE = bytes(range(32, 127)).replace(b"<", b"") + b"\t\x00\x01\x02\x7f\xa0\xe4\xfe\xff"


class Writer:
    def __init__(self, rng, now):
        self.rng = rng
        self.now = now

    def value(self, name):
        rng = self.rng
        if name in INTEGERS:
            bound = rng.choice([999, 999, 10_000_000, 2**40])
            return str(rng.randint(-bound // 10, bound))
        if name in FLOATS:
            number = rng.uniform(-1000.0, 5000.0)
            return rng.choice(["%.2f", "%.2f", "%.6f", "%.4e"]) % number
        if name in DATES:
            moment = self.now + datetime.timedelta(seconds=rng.randint(-30 * 86400, 86400))
            return moment.strftime("%d.%m.%Y %H:%M:%S")
        return " ".join(rng.choice(PHRASES) for _ in range(rng.choice([1, 1, 2, 3])))

    def leaf(self):
        rng = self.rng
        name = rng.choice(rng.choices([INTEGERS, FLOATS, DATES, TEXTS], weights=[30, 35, 15, 20])[0])
        attributes = ""
        if name in UNIT_OF and rng.random() < 0.6:
            attributes += ' unit="%s"' % UNIT_OF[name]
        if rng.random() < 0.15:
            attributes += ' quality="%s"' % rng.choice(QUALITIES)
        return "<%s%s>%s</%s>" % (name, attributes, self.value(name), name)

    def child(self, large):
        """One child as a list of lines at its depth: a leaf, or a group with its leaves."""
        rng = self.rng
        if rng.random() >= (0.45 if large else 0.12):
            return [(1, self.leaf())]
        name = rng.choice(GROUPS)
        number = ' no="%d"' % rng.randint(1, 12) if rng.random() < 0.5 else ""
        leaves = [(2, self.leaf()) for _ in range(rng.randint(2, 8))]
        return [(1, "<%s%s>" % (name, number))] + leaves + [(1, "</%s>" % name)]

    def block(self, number):
        rng = self.rng
        stamp = self.now.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (self.now.microsecond // 1000)
        indented = rng.random() < 0.5
        while True:
            goal = rng.randint(SMALLEST, LARGEST)
            body = []
            children = 0
            text = ""
            while children < 16 and (children < 4 or len(text) < goal):
                body += self.child(goal >= 800)
                children += 1
                lines = [(0, '<Data id="%d" ts="%s">' % (number, stamp))] + body + [(0, "</Data>")]
                if indented:
                    text = "\r\n".join("  " * depth + line for depth, line in lines)
                else:
                    text = "".join(line for _, line in lines)
            if SMALLEST <= len(text) <= LARGEST:
                return text.encode("latin-1")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--blocks", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=20261214)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    writer = Writer(rng, datetime.datetime(2026, 12, 14, 6, 0, 0, 250000))
    parts = []
    for number in range(1, args.blocks + 1):
        parts += [writer.block(number), b"\r\n"]
        if number % 50 == 0:
            parts.append(bytes(rng.choice(NOISE) for _ in range(rng.randint(10, 40))))
        writer.now += datetime.timedelta(milliseconds=rng.randint(50, 1500))
    with open(args.out, "wb") as out:
        out.write(b"".join(parts))


if __name__ == "__main__":
    main()

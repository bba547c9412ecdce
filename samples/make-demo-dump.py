#!/usr/bin/env python3
"""Writes demo.dmp: a plausible dump of five cave-survey sections (versions 2 and 3), as the
app's "Save as DMP" would save it. Deterministic, so the committed file can be regenerated."""

import math
import random
import sys
from pathlib import Path

STD, EOC = 2, 3


def int16(v):
    return (int(v) & 0xFFFF).to_bytes(2, "big")


def record(version, kind, heading_in, heading_out, length_cm, depth_in_cm, depth_out_cm,
           pitch_in, pitch_out, temperature=0, clock=(0, 0, 0), marker=0):
    out = bytes([kind]) + b"".join(
        int16(v) for v in (heading_in, heading_out, length_cm, depth_in_cm, depth_out_cm,
                           pitch_in, pitch_out))
    if version == 3:
        out += int16(temperature) + bytes(clock)
    return out + bytes([marker])


def section(rng, version, year, month, day, hour, minute, name, direction, legs, start_depth_cm):
    out = bytes([version, year - 2000, month, day, hour, minute]) + name.encode("ascii")
    out += bytes([direction])
    heading = rng.randrange(3600)
    depth = start_depth_cm
    seconds = hour * 3600 + minute * 60
    temperature = rng.randrange(105, 135)
    for _ in range(legs):
        heading = (heading + rng.randrange(-450, 451)) % 3600
        length = rng.randrange(150, 1500)
        dz = int(length * math.sin(math.radians(rng.uniform(-35, 35))))
        pitch = round(math.degrees(math.asin(dz / length)) * 10)
        seconds += rng.randrange(40, 240)
        temperature += rng.choice((-1, 0, 0, 1))
        clock = ((seconds // 3600) % 24, seconds // 60 % 60, seconds % 60)
        out += record(version, STD, heading + rng.randrange(-8, 9), heading, length, depth,
                      depth + dz, -pitch, -pitch + rng.randrange(-5, 6), temperature, clock,
                      1 if rng.random() < 0.1 else 0)
        depth += dz
    return out + record(version, EOC, 0, 0, 0, depth, depth, 0, 0, temperature,
                        ((seconds // 3600) % 24, seconds // 60 % 60, seconds % 60))


def main():
    rng = random.Random(2024)
    dump = b"".join([
        section(rng, 2, 2024, 3, 9, 10, 15, "ENT", 0, 12, 0),
        section(rng, 2, 2024, 3, 9, 13, 40, "GAL", 0, 25, 1800),
        section(rng, 3, 2024, 11, 23, 9, 5, "SMP", 1, 18, 3500),
        section(rng, 3, 2025, 2, 1, 11, 30, "W01", 0, 40, 2200),
        section(rng, 3, 2025, 2, 1, 15, 55, "SUM", 1, 8, 4100),
    ])
    text = "".join(f"{b - 256 if b > 127 else b};" for b in dump)
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("demo.dmp")
    target.write_text(text, encoding="ascii")


if __name__ == "__main__":
    main()

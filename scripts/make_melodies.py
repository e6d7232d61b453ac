#!/usr/bin/env python3
"""Writes the beeper melodies of the distribution (dist/NAVORA/*.snd, in SHELLPATH).

A melody file is a 4-byte header, then steps of a signed 16-bit duration and an unsigned
16-bit counter divisor (little-endian), ended by a step of duration 0. The player waits
(duration + 2) // 3 turns of 10 us per step, and the beeper counter runs at 2,457,600 Hz,
so a note is written as its divisor and as many steps as its length needs.
"""
import pathlib
import struct

COUNTER_HZ = 2_457_600
TURN_US = 10
MAX_DURATION = 32_767
HEADER = b"SND1"

# Equal-tempered pitches from A4 = 440 Hz, by name.
SEMITONE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def pitch(name):
    """Frequency of a note such as "A5" or "F#4"."""
    step = SEMITONE[name[0]] + name.count("#")
    octave = int(name[-1])
    return 440.0 * 2 ** ((step + 12 * (octave - 4)) / 12)


def steps(note, ms):
    """The steps of one note: its divisor held for ms milliseconds."""
    divisor = round(COUNTER_HZ / pitch(note))
    duration = ms * 1000 // TURN_US * 3  # three duration units per turn
    out = []
    while duration > 0:
        part = min(duration, MAX_DURATION - MAX_DURATION % 3)
        out.append((part, divisor))
        duration -= part
    return out


def melody(notes):
    body = b"".join(struct.pack("<hH", d, v) for note, ms in notes for d, v in steps(note, ms))
    return HEADER + body + struct.pack("<hH", 0, 0)


# Our own tunes: the key warning, a rising chime and a two-tone alarm.
MELODIES = {
    "WARNING.SND": [("A5", 40), ("E5", 60)],
    "CHIME.SND": [("C6", 60), ("E6", 60), ("G6", 60), ("C7", 150)],
    "ALARM.SND": [("B5", 50), ("F#5", 50)] * 3,
}


def main():
    dist = pathlib.Path(__file__).resolve().parent.parent / "dist" / "NAVORA"
    dist.mkdir(exist_ok=True)
    for name, notes in MELODIES.items():
        (dist / name).write_bytes(melody(notes))


if __name__ == "__main__":
    main()

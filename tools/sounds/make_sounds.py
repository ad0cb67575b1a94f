#!/usr/bin/env python3
"""Makes the game's interface sounds and music loops as mono IMA ADPCM WAV files (4 bits a sample).

    python3 tools/sounds/make_sounds.py [OUTPUT_DIR]

OUTPUT_DIR defaults to assets/audio/clips next to this script's repository root. Everything is
synthesised here from sine, triangle and noise voices with simple envelopes; the output is the same
on every run (the noise comes from a fixed-seed generator), so the committed files can be remade
byte for byte. The music loops wrap their note tails round to the start, so they loop without a
click.
The files are IMA ADPCM rather than 16-bit PCM because PCM barely compresses and the web build
downloads every clip on its first visit; ADPCM is a quarter of the size and still sounds clean on
these synthesised voices (the signal-to-noise ratio of each clip is printed).
"""

import math
import os
import struct
import sys

SFX_RATE = 44100
MUSIC_RATE = 22050


class Noise:
    """A small linear congruential generator: the same noise on every run and every platform."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def note_hz(name):
    """'A4' -> 440.0; sharps as 'C#5'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    step = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        step += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        step -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((step + (octave - 4) * 12) / 12.0)


def envelope(t, attack, decay):
    """Linear attack, exponential decay (decay = time constant in seconds)."""
    if t < 0:
        return 0.0
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def osc(kind, phase):
    if kind == "sine":
        return math.sin(2 * math.pi * phase)
    if kind == "triangle":
        p = phase % 1.0
        return 4 * p - 1 if p < 0.5 else 3 - 4 * p
    if kind == "soft_square":
        s = math.sin(2 * math.pi * phase)
        return math.tanh(3 * s) / math.tanh(3)
    raise ValueError(kind)


def add_tone(buf, rate, start, length, hz, amp, kind="sine", attack=0.005, decay=0.1, glide=1.0, wrap=False):
    """Adds a tone; `glide` is the frequency ratio reached at the end (pitch sweep)."""
    n = int(length * rate)
    first = int(start * rate)
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = hz * (glide ** (t / length)) if glide != 1.0 else hz
        phase += f / rate
        v = amp * envelope(t, attack, decay) * osc(kind, phase)
        j = first + i
        if wrap:
            j %= len(buf)
        elif j >= len(buf):
            break
        buf[j] += v


def add_noise(buf, rate, start, length, amp, decay, seed, lowpass=0.5, wrap=False):
    """A burst of filtered noise (a one-pole low-pass; lowpass in 0..1, 1 = unfiltered)."""
    rng = Noise(seed)
    n = int(length * rate)
    first = int(start * rate)
    y = 0.0
    for i in range(n):
        t = i / rate
        y += lowpass * (rng.next() - y)
        j = first + i
        if wrap:
            j %= len(buf)
        elif j >= len(buf):
            break
        buf[j] += amp * envelope(t, 0.001, decay) * y


def normalise(buf, peak):
    top = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / top for v in buf]


def fade_edges(buf, rate, seconds=0.003):
    """Short fades at both ends so one-shots start and stop without a click."""
    n = min(len(buf) // 2, int(seconds * rate))
    for i in range(n):
        g = i / n
        buf[i] *= g
        buf[-1 - i] *= g
    return buf


# IMA ADPCM: the quantiser's step sizes, and how each 4-bit code moves the index into them.
IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88,
    97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
    724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660,
    4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818,
    18500, 20350, 22385, 24623, 27086, 29794, 32767,
]
IMA_INDEX_MOVES = [-1, -1, -1, -1, 2, 4, 6, 8]


def to_int16(samples):
    return [int(round(max(-1.0, min(1.0, v)) * 32767)) for v in samples]


def ima_block_align(rate):
    """The usual block sizes: 512 bytes at 22 050 Hz and below, 1024 above (mono)."""
    return 512 if rate <= 22050 else 1024


def ima_encode(pcm, block_align):
    """Encodes mono int16 samples as IMA ADPCM blocks; returns (bytes, the decoded samples).

    Each block starts with its first sample as it is and the running step index; the codes follow, two
    a byte, low nibble first.
    """
    per_block = 1 + (block_align - 4) * 2
    # The last block is filled up with the last sample held, as other readers expect whole blocks; the
    # fact chunk gives the true length.
    length = len(pcm)
    pcm = pcm + pcm[-1:] * (-length % per_block)
    out = bytearray()
    decoded = []
    index = 0
    for start in range(0, len(pcm), per_block):
        block = pcm[start:start + per_block]
        predictor = block[0]
        out += struct.pack("<hBB", predictor, index, 0)
        decoded.append(predictor)
        codes = []
        for target in block[1:]:
            step = IMA_STEPS[index]
            diff = target - predictor
            code = 8 if diff < 0 else 0
            diff = abs(diff)
            delta = step >> 3
            if diff >= step:
                code |= 4
                diff -= step
                delta += step
            if diff >= step >> 1:
                code |= 2
                diff -= step >> 1
                delta += step >> 1
            if diff >= step >> 2:
                code |= 1
                delta += step >> 2
            predictor = predictor - delta if code & 8 else predictor + delta
            predictor = max(-32768, min(32767, predictor))
            index = max(0, min(88, index + IMA_INDEX_MOVES[code & 7]))
            codes.append(code)
            decoded.append(predictor)
        out += bytes(codes[i] | (codes[i + 1] << 4) for i in range(0, len(codes), 2))
    return bytes(out), decoded[:length]


def write_ima_wav(path, rate, samples):
    """A mono IMA ADPCM WAV (format 0x11) with a fact chunk giving the true length; returns the SNR in dB."""
    pcm = to_int16(samples)
    align = ima_block_align(rate)
    per_block = 1 + (align - 4) * 2
    data, decoded = ima_encode(pcm, align)
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, rate, (rate * align + per_block // 2) // per_block, align, 4, 2,
                      per_block)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"fact" + struct.pack("<I", 4) + struct.pack("<I", len(pcm))
    chunks += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)
    signal = sum(v * v for v in pcm)
    noise = sum((a - b) ** 2 for a, b in zip(pcm, decoded))
    return 10 * math.log10(max(signal, 1) / max(noise, 1))


# ---- Interface sounds ----


def click():
    buf = [0.0] * int(0.06 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.06, 1800, 0.7, "sine", 0.0005, 0.012, glide=0.6)
    add_noise(buf, SFX_RATE, 0, 0.02, 0.35, 0.004, seed=11, lowpass=0.6)
    return fade_edges(normalise(buf, 0.8), SFX_RATE)


def negative_click():
    buf = [0.0] * int(0.16 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.16, 320, 0.8, "soft_square", 0.002, 0.05, glide=0.55)
    add_tone(buf, SFX_RATE, 0.05, 0.11, 240, 0.5, "soft_square", 0.002, 0.04, glide=0.6)
    add_noise(buf, SFX_RATE, 0, 0.03, 0.25, 0.006, seed=23, lowpass=0.3)
    return fade_edges(normalise(buf, 0.75), SFX_RATE)


def positive_click():
    buf = [0.0] * int(0.14 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.07, note_hz("E6"), 0.6, "sine", 0.001, 0.03)
    add_tone(buf, SFX_RATE, 0.05, 0.09, note_hz("B6"), 0.6, "sine", 0.001, 0.04)
    return fade_edges(normalise(buf, 0.75), SFX_RATE)


def talk_blip():
    buf = [0.0] * int(0.05 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.05, 620, 0.8, "triangle", 0.002, 0.015, glide=1.25)
    return fade_edges(normalise(buf, 0.6), SFX_RATE)


def new_record():
    notes = [("C5", 0.00), ("E5", 0.10), ("G5", 0.20), ("C6", 0.30), ("G5", 0.45), ("C6", 0.55)]
    buf = [0.0] * int(1.3 * SFX_RATE)
    for name, start in notes:
        hz = note_hz(name)
        add_tone(buf, SFX_RATE, start, 0.6, hz, 0.5, "triangle", 0.004, 0.16)
        add_tone(buf, SFX_RATE, start, 0.6, hz * 2, 0.15, "sine", 0.004, 0.09)
    # The last note rings with a soft chord under it.
    for name in ("C5", "E5", "G5"):
        add_tone(buf, SFX_RATE, 0.55, 0.75, note_hz(name), 0.18, "sine", 0.02, 0.3)
    add_noise(buf, SFX_RATE, 0.55, 0.5, 0.05, 0.15, seed=37, lowpass=0.9)
    return fade_edges(normalise(buf, 0.8), SFX_RATE)


def example_tone():
    buf = [0.0] * int(0.4 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.4, note_hz("A5"), 0.6, "sine", 0.01, 0.12)
    return fade_edges(normalise(buf, 0.6), SFX_RATE)


# ---- Sounds of play ----


def snap():
    """The puzzle catching its target: a wooden knock with a bright two-note chime over it."""
    buf = [0.0] * int(0.45 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.08, 190, 0.9, "sine", 0.001, 0.025, glide=0.7)
    add_noise(buf, SFX_RATE, 0, 0.03, 0.4, 0.005, seed=41, lowpass=0.35)
    add_tone(buf, SFX_RATE, 0.015, 0.43, note_hz("G5"), 0.35, "sine", 0.002, 0.09)
    add_tone(buf, SFX_RATE, 0.07, 0.38, note_hz("D6"), 0.4, "sine", 0.002, 0.12)
    add_tone(buf, SFX_RATE, 0.07, 0.38, note_hz("D7"), 0.08, "sine", 0.002, 0.05)
    return fade_edges(normalise(buf, 0.8), SFX_RATE)


def step():
    """A soft footstep: a muffled thump, short enough to repeat at every waypoint."""
    buf = [0.0] * int(0.07 * SFX_RATE)
    add_tone(buf, SFX_RATE, 0, 0.07, 140, 0.7, "sine", 0.002, 0.018, glide=0.75)
    add_noise(buf, SFX_RATE, 0, 0.04, 0.3, 0.008, seed=53, lowpass=0.15)
    return fade_edges(normalise(buf, 0.45), SFX_RATE)


def level_complete():
    """A short rising phrase that lands on a ringing chord."""
    notes = [("G4", 0.00), ("C5", 0.09), ("E5", 0.18), ("G5", 0.27), ("E5", 0.40), ("C6", 0.50)]
    buf = [0.0] * int(1.6 * SFX_RATE)
    for name, start in notes:
        hz = note_hz(name)
        add_tone(buf, SFX_RATE, start, 0.5, hz, 0.45, "triangle", 0.003, 0.12)
        add_tone(buf, SFX_RATE, start, 0.5, hz * 2, 0.12, "sine", 0.003, 0.07)
    for name in ("C5", "E5", "G5", "C6"):
        add_tone(buf, SFX_RATE, 0.5, 1.1, note_hz(name), 0.16, "sine", 0.01, 0.4)
    add_noise(buf, SFX_RATE, 0.5, 0.6, 0.04, 0.2, seed=67, lowpass=0.9)
    return fade_edges(normalise(buf, 0.8), SFX_RATE)


# ---- Music loops ----


def music_loop(bpm, bars, beats_per_bar, chords, arp_pattern, seed, pad_amp, arp_amp, kick, hat):
    """Chords (lists of note names, one per bar) as soft pads, an arpeggio over them, and light drums.

    `arp_pattern` is one pattern for every bar, or a list of them, one per bar.
    """
    beat = 60.0 / bpm
    length = beats_per_bar * bars * beat
    buf = [0.0] * int(round(length * MUSIC_RATE))
    for bar in range(bars):
        chord = chords[bar % len(chords)]
        bar_start = bar * beats_per_bar * beat
        # Pad: the chord held over the bar, with a slow attack.
        for name in chord:
            add_tone(buf, MUSIC_RATE, bar_start, beats_per_bar * beat + 0.6, note_hz(name), pad_amp, "sine",
                     attack=0.4, decay=beats_per_bar * beat * 0.9, wrap=True)
        # Bass: the chord's root an octave down on the first beat.
        root = chord[0]
        root_hz = note_hz(root) / 2
        add_tone(buf, MUSIC_RATE, bar_start, beats_per_bar * beat, root_hz, pad_amp * 1.6, "triangle",
                 attack=0.01, decay=beat * 1.5, wrap=True)
        # Arpeggio in eighths.
        steps = beats_per_bar * 2
        pattern = arp_pattern[bar % len(arp_pattern)] if isinstance(arp_pattern[0], list) else arp_pattern
        for s in range(steps):
            idx = pattern[s % len(pattern)]
            if idx is None:
                continue
            name = chord[idx % len(chord)]
            hz = note_hz(name) * (2 if idx >= len(chord) else 1)
            add_tone(buf, MUSIC_RATE, bar_start + s * beat / 2, beat * 1.2, hz, arp_amp, "triangle",
                     attack=0.004, decay=beat * 0.35, wrap=True)
        for b in range(beats_per_bar):
            t = bar_start + b * beat
            if kick and b % 2 == 0:
                add_tone(buf, MUSIC_RATE, t, 0.25, 110, 0.5, "sine", 0.002, 0.07, glide=0.4, wrap=True)
            if hat:
                add_noise(buf, MUSIC_RATE, t + beat / 2, 0.05, 0.12, 0.012, seed=seed + bar * 16 + b,
                          lowpass=0.95, wrap=True)
    return normalise(buf, 0.7)


def music_piece(sections, bpm, seed, pad_amp, arp_amp, kick, hat):
    """Sections (chords, arpeggio pattern) played one after another as one loop, every note's tail
    ringing on into the next bar (and the last bar's round to the first)."""
    chords = [c for section, _ in sections for c in section]
    patterns = [p for section, p in sections for _ in section]
    return music_loop(bpm, len(chords), 4, chords, patterns, seed=seed, pad_amp=pad_amp, arp_amp=arp_amp,
                      kick=kick, hat=hat)


def music_main():
    """The play piece: about 24 s, a verse, a lift and the verse again with a busier arpeggio."""
    verse = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
    lift = [["F3", "A3", "C4"], ["G3", "B3", "D4"], ["E3", "G3", "B3"], ["A3", "C4", "E4"]]
    return music_piece([(verse, [0, 1, 2, 3, 2, 1, 0, 2]), (lift, [0, 2, 1, 3, 0, 2, 4, 2]),
                        (verse, [0, 1, 2, 4, 3, 2, 1, 2])], 120, seed=101, pad_amp=0.12, arp_amp=0.22,
                       kick=True, hat=True)


def music_menu():
    """The menu piece: about 24 s, slow and open."""
    first = [["D4", "F4", "A4"], ["Bb3", "D4", "F4"], ["C4", "E4", "G4"]]
    second = [["G3", "Bb3", "D4"], ["A3", "C4", "E4"], ["D4", "F4", "A4"]]
    return music_piece([(first, [0, None, 2, 1, 3, None, 2, None]), (second, [0, None, 1, 2, None, 3, 2, None]),
                        (first, [0, 2, None, 1, 3, None, 4, None])], 90, seed=202, pad_amp=0.14, arp_amp=0.18,
                       kick=False, hat=False)


SOUNDS = [
    ("click.wav", SFX_RATE, click),
    ("negative_click.wav", SFX_RATE, negative_click),
    ("positive_click.wav", SFX_RATE, positive_click),
    ("talk_blip.wav", SFX_RATE, talk_blip),
    ("new_record.wav", SFX_RATE, new_record),
    ("example_tone.wav", SFX_RATE, example_tone),
    ("snap.wav", SFX_RATE, snap),
    ("step.wav", SFX_RATE, step),
    ("level_complete.wav", SFX_RATE, level_complete),
    ("music_main.wav", MUSIC_RATE, music_main),
    ("music_menu.wav", MUSIC_RATE, music_menu),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "audio", "clips")
    os.makedirs(out, exist_ok=True)
    for name, rate, make in SOUNDS:
        samples = make()
        snr = write_ima_wav(os.path.join(out, name), rate, samples)
        print("%-20s %6.2f s  IMA ADPCM, %4.1f dB signal to noise" % (name, len(samples) / rate, snr))


if __name__ == "__main__":
    main()

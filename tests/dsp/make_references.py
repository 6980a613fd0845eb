#!/usr/bin/python3
"""Writes the reference signals the dsp reference tests compare against.

Usage: make_references.py OUTPUT_FOLDER

Every file is raw little-endian samples: .f64 doubles, .f32 floats. Inputs
are written too, so the tests run the engines on exactly the same samples.
numpy and scipy give the windows, the FIR coefficients and convolutions and
the expanded-form Chebyshev recursion; sox gives the one-pole, biquad, FIR
and synth outputs; the phase vocoder is a plain numpy transcription.
"""

import os
import subprocess
import sys

import numpy as np
from scipy import signal

RATE = 44100
SOX = "/usr/bin/sox"


def write(folder, name, values, dtype):
    np.asarray(values, dtype=dtype).tofile(os.path.join(folder, name))


def sox(folder, source, target, *effect, channels=1):
    subprocess.run([SOX, "-D", "-r", str(RATE), "-c", str(channels), "-t", "f32",
                    os.path.join(folder, source), "-t", "f32", os.path.join(folder, target),
                    *effect], check=True)


def windows(folder):
    for n in (2, 3, 8, 64, 513, 1000):
        write(folder, f"window_hamming_{n}.f64", signal.windows.hamming(n), "<f8")
        write(folder, f"window_hanning_{n}.f64", signal.windows.hann(n), "<f8")
        write(folder, f"window_blackmann_{n}.f64",
              signal.windows.general_cosine(n, [0.42323, 0.49755, 0.07922]), "<f8")
        write(folder, f"window_blackmannharris_{n}.f64", signal.windows.blackmanharris(n), "<f8")


def fir(folder, x):
    write(folder, "fir_input.f32", x, "<f4")
    for taps, cutoff in ((101, 1000.0), (201, 5000.0), (501, 300.0)):
        h = signal.firwin(taps, cutoff, window="blackmanharris", fs=RATE)
        write(folder, f"fir_taps_{taps}.f64", h, "<f8")
        write(folder, f"fir_numpy_{taps}.f64", np.convolve(x.astype(np.float64), h, "same"), "<f8")
        coefficients = os.path.join(folder, f"fir_taps_{taps}.txt")
        with open(coefficients, "w") as out:
            out.write("\n".join(repr(float(v)) for v in h) + "\n")
        sox(folder, "fir_input.f32", f"fir_sox_{taps}.f32", "fir", coefficients)


def recursive(folder, x):
    write(folder, "iir_input.f32", x, "<f4")
    for f in (100.0, 1000.0, 5000.0):
        sox(folder, "iir_input.f32", f"rc_low_{int(f)}.f32", "lowpass", "-1", str(f))
        sox(folder, "iir_input.f32", f"rc_high_{int(f)}.f32", "highpass", "-1", str(f))
    for centre, bandwidth in ((1000.0, 0.01), (5000.0, 0.05)):
        # The engine takes both as 32-bit floats.
        fc = float(np.float32(centre / RATE))
        r = 1.0 - 3.0 * float(np.float32(bandwidth))
        cosine = np.cos(2.0 * np.pi * fc)
        k = (1.0 - 2.0 * r * cosine + r * r) / (2.0 - 2.0 * cosine)
        b1 = 2.0 * r * cosine
        b2 = -r * r
        for name, (a0, a1, a2) in (("pass", (1.0 - k, 2.0 * (k - r) * cosine, r * r - k)),
                                   ("reject", (k, -2.0 * k * cosine, k))):
            sox(folder, "iir_input.f32", f"band_{name}_{int(centre)}.f32", "biquad",
                repr(a0), repr(a1), repr(a2), "1", repr(-b1), repr(-b2))


def chebyshev_expanded(poles, fc, ripple, high):
    """The expanded coefficient arrays, normalised, as the textbook form has them."""
    a = np.zeros(22)
    b = np.zeros(22)
    a[2] = 1.0
    b[2] = 1.0
    for p in range(1, poles // 2 + 1):
        rp = -np.cos(np.pi / (poles * 2.0) + (p - 1) * np.pi / poles)
        ip = np.sin(np.pi / (poles * 2.0) + (p - 1) * np.pi / poles)
        if ripple != 0.0:
            es = np.sqrt((100.0 / (100.0 - ripple)) ** 2 - 1.0)
            vx = (1.0 / poles) * np.log((1.0 / es) + np.sqrt(1.0 / es ** 2 + 1.0))
            kx = (1.0 / poles) * np.log((1.0 / es) + np.sqrt(1.0 / es ** 2 - 1.0))
            kx = (np.exp(kx) + np.exp(-kx)) / 2.0
            rp = rp * ((np.exp(vx) - np.exp(-vx)) / 2.0) / kx
            ip = ip * ((np.exp(vx) + np.exp(-vx)) / 2.0) / kx
        t = 2.0 * np.tan(0.5)
        w = 2.0 * np.pi * fc
        m = rp * rp + ip * ip
        d = 4.0 - 4.0 * rp * t + m * t * t
        x0 = t * t / d
        x1 = 2.0 * t * t / d
        x2 = t * t / d
        y1 = (8.0 - 2.0 * m * t * t) / d
        y2 = (-4.0 - 4.0 * rp * t - m * t * t) / d
        if high:
            k = -np.cos(w / 2.0 + 0.5) / np.cos(w / 2.0 - 0.5)
        else:
            k = np.sin(0.5 - w / 2.0) / np.sin(w / 2.0 + 0.5)
        d = 1.0 + y1 * k - y2 * k * k
        a0 = (x0 - x1 * k + x2 * k * k) / d
        a1 = (-2.0 * x0 * k + x1 + x1 * k * k - 2.0 * x2 * k) / d
        a2 = (x0 * k * k - x1 * k + x2) / d
        b1 = (2.0 * k + y1 + y1 * k * k - 2.0 * y2 * k) / d
        b2 = (-k * k - y1 * k + y2) / d
        if high:
            a1 = -a1
            b1 = -b1
        ta = a.copy()
        tb = b.copy()
        for i in range(2, 22):
            a[i] = a0 * ta[i] + a1 * ta[i - 1] + a2 * ta[i - 2]
            b[i] = tb[i] - b1 * tb[i - 1] - b2 * tb[i - 2]
    b[2] = 0.0
    a[:20] = a[2:22].copy()
    b[:20] = -b[2:22].copy()
    signs = np.array([(-1.0) ** i for i in range(20)]) if high else np.ones(20)
    sa = np.sum(signs * a[:20])
    sb = np.sum(signs * b[:20])
    a[:20] /= sa / (1.0 - sb)
    return a[:20], b[:20]


def chebyshev(folder, x):
    for poles, hz, ripple, high in ((2, 1000.0, 0.5, False), (4, 2000.0, 0.5, True),
                                    (6, 500.0, 0.0, False), (8, 3000.0, 1.0, True)):
        a, b = chebyshev_expanded(poles, float(np.float32(hz / RATE)), float(np.float32(ripple)), high)
        y = signal.lfilter(a[:poles + 1], np.concatenate(([1.0], -b[1:poles + 1])), x.astype(np.float64))
        write(folder, f"chebyshev_{poles}_{int(hz)}.f64", y, "<f8")


def synth(folder):
    for kind in ("sine", "square", "triangle", "sawtooth"):
        subprocess.run([SOX, "-D", "-r", str(RATE), "-n", "-t", "f32", "-c", "1",
                        os.path.join(folder, f"synth_{kind}.f32"), "synth", "1", kind, "1000"], check=True)


def pitch_shift(x, pitch, size, oversampling, rate):
    """The phase vocoder, read `size` frames ahead and flushed with zeros."""
    half = size // 2
    step = size // oversampling
    latency = size - step
    bin_frequency = rate / size
    expected = 2.0 * np.pi * step / size
    window = -0.5 * np.cos(2.0 * np.pi * np.arange(size) / size) + 0.5
    k = np.arange(half + 1)
    in_fifo = np.zeros(size)
    out_fifo = np.zeros(size)
    accumulator = np.zeros(2 * size)
    last_phase = np.zeros(half + 1)
    sum_phase = np.zeros(half + 1)
    source = np.concatenate((x.astype(np.float64), np.zeros(size)))
    raw = np.zeros(len(source))
    # Bins landing on the same target add their magnitudes; the last one's
    # frequency wins (targets grow with the bin, so that is the highest).
    targets = np.trunc(k * np.float64(pitch)).astype(np.int64)
    kept = targets <= half
    last = np.zeros(half + 1, dtype=bool)
    last[:-1] = targets[:-1] != targets[1:]
    last[-1] = True
    last &= kept
    # The FIFO is filled `step` samples at a time: its write position runs
    # from latency to size, and each full FIFO is one frame.
    for j in range(0, len(source), step):
        count = min(step, len(source) - j)
        in_fifo[latency:latency + count] = source[j:j + count]
        raw[j:j + count] = out_fifo[:count]
        if count < step:
            break
        spectrum = np.fft.fft(in_fifo * window)[:half + 1]
        magnitude = 2.0 * np.abs(spectrum)
        phase = np.arctan2(spectrum.imag, spectrum.real)
        d = phase - last_phase
        last_phase = phase
        d = d - k * expected
        q = np.trunc(d / np.pi).astype(np.int64)
        q = np.where(q >= 0, q + (q & 1), q - (q & 1))
        d = d - np.pi * q
        d = oversampling * d / (2.0 * np.pi)
        frequency = k * bin_frequency + d * bin_frequency
        synthesis_magnitude = np.zeros(half + 1)
        synthesis_frequency = np.zeros(half + 1)
        np.add.at(synthesis_magnitude, targets[kept], magnitude[kept])
        synthesis_frequency[targets[last]] = frequency[last] * np.float64(pitch)
        d = (synthesis_frequency - k * bin_frequency) / bin_frequency
        d = 2.0 * np.pi * d / oversampling + k * expected
        sum_phase = sum_phase + d
        full = np.zeros(size, dtype=complex)
        full[:half + 1] = synthesis_magnitude * np.exp(1j * sum_phase)
        # The unscaled inverse transform of the half spectrum.
        time = np.fft.ifft(full) * size
        accumulator[:size] += 2.0 * window * time.real / (half * oversampling)
        out_fifo[:step] = accumulator[:step]
        accumulator[:size] = accumulator[step:step + size].copy()
        in_fifo[:latency] = in_fifo[step:size].copy()
    return raw[size:]


def vocoder(folder):
    n = np.arange(RATE // 4)
    x = (0.5 * np.sin(2.0 * np.pi * 440.0 * n / RATE) + 0.25 * np.sin(2.0 * np.pi * 1750.0 * n / RATE)
         + 0.1 * np.random.default_rng(7).uniform(-1.0, 1.0, len(n))).astype(np.float32)
    write(folder, "pitch_input.f32", x, "<f4")
    for pitch, size, oversampling in ((1.5, 512, 8), (0.75, 1024, 4), (2.0, 256, 16)):
        y = pitch_shift(x, np.float32(pitch), size, oversampling, float(RATE))
        write(folder, f"pitch_{size}_{oversampling}.f64", y, "<f8")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(2026)
    noise = rng.uniform(-0.5, 0.5, RATE).astype(np.float32)
    windows(folder)
    fir(folder, noise)
    recursive(folder, noise)
    chebyshev(folder, noise)
    synth(folder)
    vocoder(folder)


if __name__ == "__main__":
    main()

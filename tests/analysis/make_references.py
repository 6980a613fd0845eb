#!/usr/bin/python3
"""Writes the sounds and reference spectra the spectrum reference tests use.

Usage: make_references.py OUTPUT_FOLDER

sox makes two WAV files (stereo 16-bit sines, mono 24-bit sine plus pink
noise); their samples come back through sox as floats, scaled as the
program's reader scales 16-bit codes. scipy's spectrogram gives the FFT
spectra and zoom_fft the band DFT spectra, both as the spectrum window
stores them; every spectrum is a raw little-endian .f64 file, bin-major
like the window's records.
"""

import os
import subprocess
import sys

import numpy as np
from scipy import signal

SOX = "/usr/bin/sox"

SOUNDS = {
    "stereo": (["-r", "44100", "-b", "16", "-c", "2"], ["synth", "3", "sine", "1000", "sine", "3000"], 44100, 2, 16),
    "mono": (["-r", "48000", "-b", "24", "-c", "1"],
             ["synth", "3", "pinknoise", "synth", "3", "sine", "mix", "440", "vol", "0.5"], 48000, 1, 24),
}
# Analysis positions and sizes; the last position lies near the end so the
# block reads zeros past the last frame.
FFT_CASES = ((0, 8192), (12345, 1024), (100000, 16384), (130000, 8))
DFT_CASES = ((0, 1024, 4096, 10, 22050), (5000, 300, 2000, 900, 1100), (131000, 64, 4096, 10, 20000))


def samples(path, channels, bits):
    raw = subprocess.run([SOX, path, "-t", "f32", "-"], check=True, capture_output=True).stdout
    x = np.frombuffer(raw, dtype="<f4").astype(np.float64)
    if bits == 16:
        x = (x * (32768.0 / 32767.0)).astype(np.float32).astype(np.float64)
    return x.reshape(-1, channels)


def block(x, start, n):
    out = np.zeros((n, x.shape[1]))
    part = x[start:start + n]
    out[:len(part)] = part
    return out


def fft_spectrum(x, rate, start, size):
    n = 2 * size
    w = signal.get_window("hann", n, fftbins=False)
    b = block(x, start, n)
    out = np.zeros((size, x.shape[1]))
    for c in range(x.shape[1]):
        _, _, sxx = signal.spectrogram(b[:, c], rate, window=w, nperseg=n, noverlap=0, detrend=False,
                                       scaling="spectrum", mode="magnitude")
        out[:, c] = np.minimum(sxx[:size, 0] * 2.0 * w.sum() / n, 1.0)
    return out


def dft_spectrum(x, rate, start, bins, count, f1, f2):
    w = signal.get_window("hann", count, fftbins=False)
    b = block(x, start, count)
    out = np.zeros((bins, x.shape[1]))
    for c in range(x.shape[1]):
        out[:, c] = np.abs(signal.zoom_fft(b[:, c] * w, [f1, f2], m=bins, fs=rate, endpoint=False)) / count
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (options, effect, rate, channels, bits) in SOUNDS.items():
        path = os.path.join(folder, name + ".wav")
        subprocess.run([SOX, "-R", "-n", *options, path, *effect], check=True)
        x = samples(path, channels, bits)
        for start, size in FFT_CASES:
            fft_spectrum(x, rate, start, size).astype("<f8").tofile(
                os.path.join(folder, f"{name}_fft_{start}_{size}.f64"))
        for start, bins, count, f1, f2 in DFT_CASES:
            dft_spectrum(x, rate, start, bins, count, f1, f2).astype("<f8").tofile(
                os.path.join(folder, f"{name}_dft_{start}_{bins}_{count}_{f1}_{f2}.f64"))


if __name__ == "__main__":
    main()

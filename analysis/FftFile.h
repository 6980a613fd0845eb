#pragma once

// The spectrum file (".fft"): a key=value header (version, channel,
// number, fe, freqstart, freqstop, mult) and one row per bin of the
// channels' values times mult, every line ended by CR LF, numbers in the C
// locale; and the plain text export of a record's values.
//
// The reader trusts nothing: version must be 1, channels 1..16, bins
// 1..2^20, fe finite, freqstart < freqstop, mult finite and above 0, and
// every row must hold a number for every channel. Lines may be of any
// length and end in LF or CR LF. The file is read into a scratch record;
// the target changes only when all of it was read. It keeps its isFft,
// colour and visibility; a header line without its key keeps the target's
// field.
//
// Thread: any.

#include <cstdio>

struct SpectrumRecord;

// False when a write failed.
bool SaveFft(const SpectrumRecord& rec, FILE* fp);
// False, rec untouched, when the file is short, damaged or out of range.
bool LoadFft(SpectrumRecord& rec, FILE* fp);
// The three header lines, then one "%.10f" line per value, bin by bin,
// channel by channel. False when a write failed.
bool ExportSpectrumText(const SpectrumRecord& rec, FILE* fp);

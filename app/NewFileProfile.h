#pragma once

// The last values of File > New (section "New File" of the application
// profile) and of the binary import (section "Import Binary"), and the
// length of a new sound.
//
// Reading never hands on a value the dialogs or the sound container cannot
// use: a key that holds one (a rate of 0 or less, channels outside 1..16,
// bits other than 8, 16, 24, 32 and 64, a format other than 1 and 3, float
// with fewer than 32 bits, a sign, byte order or offset out of range, a
// duration that is no positive number) reads as its default.

#include <string>

class CProfile;

struct CNewFileSettings {
  int nFrequency = 44100;
  int nBitsPerSample = 16;
  int nChannels = 1;
  int nFormat = 1;
  float fDuration = 1.0f; // seconds
  int nSampleCount = 44100;
  bool bSizeDuration = true; // "Size type": the duration gives the length
};

struct CImportBinarySettings {
  std::string strFileName;
  int nSign = 0;      // 0 signed, 1 unsigned
  int nByteOrder = 2; // 2 little-endian, 3 big-endian
  int nBitsPerSample = 16;
  int nFormat = 1;
  int nChannels = 1;
  int nFileOffset = 0;
  int nFrequency = 44100;
};

CNewFileSettings ReadNewFileSettings(const CProfile& profile);
// All seven keys; "Size duration" as "%f" text, "Size type" as 0 or 1.
void WriteNewFileSettings(const CProfile& profile, const CNewFileSettings& settings);

CImportBinarySettings ReadImportBinarySettings(const CProfile& profile);
// All eight keys.
void WriteImportBinarySettings(const CProfile& profile, const CImportBinarySettings& settings);

// The frame count of a new sound: the rate times the duration, truncated,
// or the sample count. False when that is more than a sound holds (or no
// count at all).
bool NewFileFrames(const CNewFileSettings& settings, int& frames);

#pragma once

// CSkinSettings, the data half: the 68 named colours of the waveform
// display with their defaults, the two peak block sizes and the editor
// options that the main frame keeps with the skin. One instance lives in
// the main frame and every document's editor reads it. The pens, brushes
// and font made from the colours (CSkinObjects), and the skin file, belong
// to the Qt side; the skin only holds them, so this header stays free of Qt.
// Thread: UI only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CSkinObjects;

// A colour as 0x00BBGGRR (red in the lowest byte).
using COLORREF = uint32_t;

class CSkinSettings {
public:
  static constexpr int kColorCount = 68;
  static constexpr int kNameLength = 64;
  static constexpr int kPeakBlockSize = 64;

  // Indices of the colours with a meaning of their own; the per-channel
  // groups start at kSample, kSampleSelected and kVolumeAutomation.
  enum ColorIndex {
    kBackGround = 0,
    kBackGroundSample = 1,
    kSelectionActive = 2,
    kSelectionInactive = 3,
    kGrid = 4,
    kSubGrid = 5,
    kSelectedGrid = 6,
    kLoop = 7,
    kMarker = 8,
    kPlaybar = 9,
    kLoopBkGround = 10,
    kMarkerBkGround = 11,
    kGridBackGd = 12,
    kSubGridBackGd = 13,
    kRfu = 14,
    kSample = 20,
    kSampleSelected = 36,
    kVolumeAutomation = 52,
  };

  // Default colours and options.
  CSkinSettings();
  CSkinSettings(const CSkinSettings&) = delete;
  CSkinSettings& operator=(const CSkinSettings&) = delete;

  // Every colour back to its default; always true.
  bool ResetToDefaults();
  // Takes the 68 colours of other; always true.
  bool CopyColors(const CSkinSettings& other);
  // Drops the pens, brushes and font made from the colours; the painting
  // code makes them again from the current colours on its next use
  // (CSkinObjects::Of). ResetToDefaults and CopyColors call it; SetColor
  // does not, so a colour set alone is drawn only after the next of those.
  // Always true.
  bool DeleteObjects();

  int GetColorCount() const { return kColorCount; }
  // The colour at index; 0 (black) outside 0..67.
  COLORREF GetColor(int index) const
  {
    return index >= 0 && index < kColorCount ? m_Colors[static_cast<size_t>(index)] : 0;
  }
  // The colour's name, "" outside 0..67.
  const char* GetColorName(int index) const;
  // Stores the colour when 0 <= index < 68, else does nothing.
  void SetColor(int index, COLORREF color);
  // Exchanges the lowest and the third byte: 0x00BBGGRR <-> 0x00RRGGBB.
  static uint32_t SwapRedBlue(COLORREF color);
  static constexpr COLORREF Rgb(int r, int g, int b)
  {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
  }

  // --- Skin files (SkinFile.cpp) ---------------------------------------------
  // A skin file is "QUORVANE", "SKIN", five reserved u32, then tagged blocks
  // {four-character tag, u32 length, data}: "SKV1" holds colours 0..51,
  // "SKV2" colours 52..67, "BMP " a background picture as a BMP file. All
  // little-endian.
  static constexpr uint32_t kMaxBitmapSize = 64u * 1024u * 1024u;

  // Writes the colours as a skin file: a temporary file renamed over path.
  // False, with path untouched, when it cannot be written.
  bool WriteSkin(const std::string& path) const;
  // The skin file's bytes into a stream; false when a write failed.
  bool WriteSkin(FILE* file) const;
  // Reads the colours of a skin file; colours a file does not hold take
  // their defaults. False, with nothing changed, when the path is not a
  // readable regular file or the header is wrong. Blocks other than the
  // colours' are skipped by their length.
  bool ReadSkin(const std::string& path);
  bool ReadSkin(FILE* file);
  // The bytes of the skin's last "BMP " block (at most kMaxBitmapSize, the
  // block clamped to the file). False when the file cannot be read, its
  // header is wrong or it holds no such block.
  static bool ExtractBitmap(const std::string& skinPath, std::vector<uint8_t>& bitmap);
  static bool ExtractBitmap(FILE* file, std::vector<uint8_t>& bitmap);

  // --- Fields -----------------------------------------------------------
  std::array<COLORREF, kColorCount> m_Colors{};
  char m_szNames[kColorCount][kNameLength] = {};
  // Copies of colours 10 and 11, taken whenever the colour set is rebuilt
  // (ResetToDefaults, CopyColors), not by SetColor.
  COLORREF m_crLoopTextBack = 0;
  COLORREF m_crMarkerTextBack = 0;
  // Frames per level-1 peak entry and level-1 entries per level-2 entry.
  int32_t m_nPeakBlockSize1 = kPeakBlockSize;
  int32_t m_nPeakBlockSize2 = kPeakBlockSize;
  // Editor options, kept in the settings file under the keys "PasteReplace",
  // "OutOfWaveSpeed", "SnapToZeroCrossing", "SelectionGridLine",
  // "SelectionGridLineNumber", "LoopPointsLocked", "MarkerPointsLocked",
  // "AutomPointsLocked" and "WavPointsLocked".
  uint8_t m_bPasteReplace = 1;
  int32_t m_nOutOfWaveSpeed = 30;
  uint8_t m_bSnapToZeroCrossing = 0;
  uint8_t m_bSelectionGridLine = 0;
  int32_t m_nSelectionGridLineNumber = 4;
  uint8_t m_bLoopPointsLocked = 0;
  uint8_t m_bMarkerPointsLocked = 0;
  uint8_t m_bAutomPointsLocked = 0;
  uint8_t m_bWavPointsLocked = 1;
  // The pens, brushes and font made from the colours; null until the
  // painting code first needs them and after DeleteObjects.
  std::shared_ptr<const CSkinObjects> m_pObjects;

private:
  void FillNames();
  void TakeTextBackgrounds();
};

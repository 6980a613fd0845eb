/*
 * Builds the skin's table of 68 colours from two constant tables, one row for each fixed colour
 * and one row for each run of sixteen per-channel colours. ResetToDefaults and CopyColors replace
 * the colours first, then rebuild what depends on them: the names, the two text backgrounds and,
 * by dropping them, the drawing objects. SetColor touches the one table entry and nothing derived
 * from it.
 */
#include "document/SkinSettings.h"

#include <cstdio>

namespace {

struct NamedColor {
  const char* name;
  COLORREF color;
};

// Colours 0..19; the three per-channel groups follow from 20 on.
constexpr NamedColor kFixedColors[] = {
    {"BackGround", CSkinSettings::Rgb(200, 200, 200)},
    {"BackGroundSample", CSkinSettings::Rgb(255, 255, 255)},
    {"SelectionActive", CSkinSettings::Rgb(10, 10, 10)},
    {"SelectionInactive", CSkinSettings::Rgb(220, 220, 220)},
    {"Grid", CSkinSettings::Rgb(0, 0, 50)},
    {"SubGrid", CSkinSettings::Rgb(150, 150, 150)},
    {"SelectedGrid", CSkinSettings::Rgb(255, 255, 255)},
    {"Loop", CSkinSettings::Rgb(200, 0, 0)},
    {"Marker", CSkinSettings::Rgb(0, 200, 0)},
    {"Playbar", CSkinSettings::Rgb(0, 0, 200)},
    {"LoopBkGround", CSkinSettings::Rgb(255, 255, 0)},
    {"MarkerBkGround", CSkinSettings::Rgb(255, 255, 255)},
    {"GridBackGd", CSkinSettings::Rgb(255, 255, 255)},
    {"SubGridBackGd", CSkinSettings::Rgb(240, 240, 240)},
    {"RFU", CSkinSettings::Rgb(255, 255, 255)},
    {"RFU", CSkinSettings::Rgb(255, 255, 255)},
    {"RFU", CSkinSettings::Rgb(255, 255, 255)},
    {"RFU", CSkinSettings::Rgb(255, 255, 255)},
    {"RFU", CSkinSettings::Rgb(255, 255, 255)},
    {"RFU", CSkinSettings::Rgb(255, 255, 255)},
};
// A row's position is its colour index, so a row too many or too few would shift the colours
// behind it; the build stops unless there are exactly 20.
static_assert(sizeof kFixedColors / sizeof kFixedColors[0] == CSkinSettings::kSample);

struct ChannelGroup {
  int first;
  // A printf pattern that takes the channel, 0 to 15, padded to two digits: channel 3 of the first
  // group is named "Sample03".
  const char* format;
  COLORREF color;
};

constexpr ChannelGroup kChannelGroups[] = {
    {CSkinSettings::kSample, "Sample%2.2d", CSkinSettings::Rgb(0, 0, 100)},
    {CSkinSettings::kSampleSelected, "SampleSelected%2.2d", CSkinSettings::Rgb(0, 0, 200)},
    {CSkinSettings::kVolumeAutomation, "VolumeAutomation%2.2d", CSkinSettings::Rgb(100, 100, 150)},
};
constexpr int kChannelsPerGroup = 16;
// 52 + 16 = 68, so the last group ends where the colour array ends and the group loops stay inside
// it.
static_assert(CSkinSettings::kVolumeAutomation + kChannelsPerGroup == CSkinSettings::kColorCount);

} // namespace

CSkinSettings::CSkinSettings()
{
  ResetToDefaults();
}

bool CSkinSettings::ResetToDefaults()
{
  m_Colors.fill(0);
  for (int i = 0; i < kSample; ++i)
    m_Colors[static_cast<size_t>(i)] = kFixedColors[i].color;
  for (const ChannelGroup& group : kChannelGroups)
    for (int c = 0; c < kChannelsPerGroup; ++c)
      m_Colors[static_cast<size_t>(group.first + c)] = group.color;
  FillNames();
  TakeTextBackgrounds();
  DeleteObjects();
  return true;
}

bool CSkinSettings::CopyColors(const CSkinSettings& other)
{
  m_Colors = other.m_Colors;
  FillNames();
  TakeTextBackgrounds();
  DeleteObjects();
  return true;
}

bool CSkinSettings::DeleteObjects()
{
  m_pObjects.reset();
  return true;
}

const char* CSkinSettings::GetColorName(int index) const
{
  if (index < 0 || index >= kColorCount)
    return "";
  return m_szNames[index];
}

void CSkinSettings::SetColor(int index, COLORREF color)
{
  if (index >= 0 && index < kColorCount)
    m_Colors[static_cast<size_t>(index)] = color;
}

uint32_t CSkinSettings::SwapRedBlue(COLORREF color)
{
  // Green and the top byte stay in place while the outer two colour bytes trade places: 0x00C86432
  // becomes 0x003264C8, and a second call gives the first value back.
  return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

void CSkinSettings::FillNames()
{
  for (int i = 0; i < kSample; ++i)
    std::snprintf(m_szNames[i], kNameLength, "%s", kFixedColors[i].name);
  for (const ChannelGroup& group : kChannelGroups)
    for (int c = 0; c < kChannelsPerGroup; ++c)
      std::snprintf(m_szNames[group.first + c], kNameLength, group.format, c);
}

void CSkinSettings::TakeTextBackgrounds()
{
  m_crLoopTextBack = m_Colors[kLoopBkGround];
  m_crMarkerTextBack = m_Colors[kMarkerBkGround];
}

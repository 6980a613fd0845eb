// Export of the regions between markers, one WAV file per region.

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "wave/Wave.h"

bool CWave::ExportMarkerRegions(const char* base) const
{
  const int markers = m_Markers.GetCount();
  if (markers == 0 || !base)
    return false;
  const int last = m_nFrames - 1;
  std::vector<int> positions;
  try {
    positions.reserve(static_cast<size_t>(markers) + 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bool atStart = false, atEnd = false;
  for (int i = 0; i < markers; ++i) {
    const int position = m_Markers.GetPosition(i);
    atStart = atStart || position == 0;
    atEnd = atEnd || position == last;
    positions.push_back(position);
  }
  // The sound's two ends bound the first and the last region.
  if (!atStart)
    positions.push_back(0);
  if (!atEnd)
    positions.push_back(last);
  std::sort(positions.begin(), positions.end());

  // Neighbouring regions share their boundary frame. A region that cannot
  // be written does not stop the others, but the export reports it.
  bool all = true;
  for (size_t i = 0; i + 1 < positions.size(); ++i) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_M%3.3d.wav", static_cast<int>(i));
    const std::string name = std::string(base) + suffix;
    if (!WriteRangeWav(name.c_str(), positions[i], positions[i + 1]))
      all = false;
  }
  return all;
}

/*
 * Holds the analysis window's settings, view range, marker and three spectrum records, and applies
 * the rules that change them. Settings come from the profile or the dialog, are range-checked, and
 * travel through GetParams into ComputeSpectrum, which fills the current record. That record's
 * band and sample rate then limit scrolling and zooming, so those rules depend on the last
 * spectrum computed or loaded. Zoom, scroll and configuration changes end in ClampViewRange, and
 * the pixel mapping relies on the ordered range it leaves behind. SetClientSize has to run before
 * pixel mapping gives useful results.
 */
#include "analysis/FrequencyEditorState.h"

#include <algorithm>
#include <cmath>

#include "wave/Wave.h"

namespace {

// Upper limits for both the profile and the dialog: 1048576 for the DFT size and 16777216 for its
// data size.
constexpr int kMaxDftSize = 1 << 20;
constexpr int kMaxDftDataSize = 1 << 24;
// Pixel results beyond this are far off the device either way.
constexpr double kPixelLimit = 1.0e6;

int InRange(int value, int low, int high, int fallback)
{
  return value >= low && value <= high ? value : fallback;
}

int ToPixel(double x)
{
  // NaN is the one value unequal to itself. It has to go first, because std::clamp would pass it
  // through and converting NaN to int is undefined.
  if (!(x == x))
    return 0;
  return static_cast<int>(std::clamp(x, -kPixelLimit, kPixelLimit));
}

}  // namespace

CFrequencyEditorState::CFrequencyEditorState()
{
  // Red sits in the low byte, so 0x960000 is blue.
  m_records[0].colour = 0x000096;  // RGB(150, 0, 0)
  m_records[0].visible = true;
  m_records[1].colour = 0x009600;  // RGB(0, 150, 0)
  m_records[2].colour = 0x960000;  // RGB(0, 0, 150)
}

void CFrequencyEditorState::ReadSettings(const CFrequencyEditorProfile& profile)
{
  if (!profile.getInt)
    return;
  // Any stored number other than 1 reads as off.
  m_bXLog = profile.getInt("XLog scale", 1) == 1;
  m_nDisplayStyle = InRange(profile.getInt("Display style", 1), 1, 3, 1);
  m_nLevel = InRange(profile.getInt("Level", 150), 10, 300, 150);
  m_nWindow = InRange(profile.getInt("Windowing", 4), 0, 9, 4);
  m_bComputeFft = profile.getInt("Compute FFT", 1) == 1;
  const int fft = profile.getInt("FFT size", 8192);
  m_nFftSize = IsValidFftSize(fft) ? fft : 8192;
  m_nDftSize = InRange(profile.getInt("DFT size", 1024), 1, kMaxDftSize, 1024);
  m_nDftDataSize = InRange(profile.getInt("DFT data size", 4096), 1, kMaxDftDataSize, 4096);
}

void CFrequencyEditorState::WriteSettings(const CFrequencyEditorProfile& profile) const
{
  if (!profile.writeInt)
    return;
  profile.writeInt("XLog scale", m_bXLog ? 1 : 0);
  profile.writeInt("Display style", m_nDisplayStyle);
  profile.writeInt("Level", m_nLevel);
  profile.writeInt("Windowing", m_nWindow);
  profile.writeInt("Compute FFT", m_bComputeFft ? 1 : 0);
  profile.writeInt("FFT size", m_nFftSize);
  profile.writeInt("DFT size", m_nDftSize);
  profile.writeInt("DFT data size", m_nDftDataSize);
}

SpectrumParams CFrequencyEditorState::GetParams() const
{
  SpectrumParams p;
  p.computeFft = m_bComputeFft;
  p.fftSize = m_nFftSize;
  p.dftSize = m_nDftSize;
  p.dftDataSize = m_nDftDataSize;
  p.dftStartFreq = m_nDftStartFreq;
  p.dftStopFreq = m_nDftStopFreq;
  p.window = m_nWindow;
  return p;
}

bool CFrequencyEditorState::AnalyseWave(const CWave& wave)
{
  return ComputeSpectrum(wave, m_nAnalysisPos, GetParams(), m_records[kCurrent]);
}

void CFrequencyEditorState::InitFromSound(int sampleRate, int cursor)
{
  // At 44100 Hz the band and the view both become 10 to 22050 Hz, replacing any earlier view.
  m_nDftStartFreq = 10;
  m_nDftStopFreq = sampleRate / 2;
  m_dViewStart = 10.0;
  m_dViewStop = m_nDftStopFreq;
  m_nAnalysisPos = std::max(cursor, 0);
  ClampViewRange();
}

void CFrequencyEditorState::SetClientSize(int right, int bottom)
{
  m_nClientRight = std::max(right, 0);
  m_nClientBottom = std::max(bottom, 0);
}

double CFrequencyEditorState::AxisStart() const
{
  return m_bXLog && m_dViewStart <= 0.0 ? 0.1 : m_dViewStart;
}

CFrequencyEditorState::CAxisMap CFrequencyEditorState::GetAxisMap() const
{
  CAxisMap m;
  m.log = m_bXLog;
  m.start = AxisStart();
  // The logarithmic span counts decades, the linear one hertz. A view of 10 to 1000 Hz gives 2 or
  // 990.
  m.span = m_bXLog ? std::log10(m_dViewStop / m.start) : m_dViewStop - m.start;
  m.width = m_nClientRight - m_nLeftMargin;
  m.margin = m_nLeftMargin;
  return m;
}

int CFrequencyEditorState::CAxisMap::ToX(double hz) const
{
  // Zero, negative and NaN frequencies have no logarithm to map, so they land at pixel 0, left of
  // the margin.
  if (!(hz > 0.0))
    return 0;
  // On a logarithmic axis from 10 to 1000 Hz, 800 pixels wide with a margin of 40, 100 Hz is one
  // decade of two: 400 pixels, so x is 440.
  const double x = log ? std::log10(hz / start) / span * width : (hz - start) / span * width;
  return ToPixel(std::trunc(x)) + margin;
}

int CFrequencyEditorState::FreqToX(double hz) const
{
  return GetAxisMap().ToX(hz);
}

// Inverse of FreqToX, apart from the fraction of a pixel lost there. With a 10 to 1000 Hz
// logarithmic view, width 800 and margin 40, x 440 gives 10^(2 * 400 / 800 + 1) = 100 Hz. Pixels
// left of the margin extrapolate below the start, and on a linear axis can become negative.
double CFrequencyEditorState::XToFreq(int px) const
{
  const double w = m_nClientRight - m_nLeftMargin;
  const double start = AxisStart();
  if (w <= 0.0)
    return start;
  const double xr = px - m_nLeftMargin;
  if (m_bXLog)
    return std::pow(10.0, std::log10(m_dViewStop / start) * xr / w + std::log10(start));
  return xr / w * (m_dViewStop - start) + start;
}

double CFrequencyEditorState::BandWidth() const
{
  const SpectrumRecord& r = m_records[kCurrent];
  const double band = r.freqStop - r.freqStart;
  // A band that is not finite counts as 0, which the scroll methods treat as having nothing to
  // scroll.
  return std::isfinite(band) ? band : 0.0;
}

int CFrequencyEditorState::ScrollPage() const
{
  const double band = BandWidth();
  // A page of 2001 makes ScrollLimit 0, so the bar has no room to move.
  if (band <= 0.0)
    return kScrollRange + 1;
  // The page is the visible share of the band: 11025 Hz out of 22050 gives 1000, and ScrollLimit
  // is then 1001.
  const double page = std::trunc(kScrollRange * (m_dViewStop - m_dViewStart) / band);
  return static_cast<int>(std::clamp(page, 1.0, static_cast<double>(kScrollRange + 1)));
}

int CFrequencyEditorState::ScrollPosition() const
{
  const double band = BandWidth();
  if (band <= 0.0)
    return 0;
  const int page = ScrollPage();
  double pos = std::trunc(0.5 + kScrollRange * m_dViewStart / band);
  // Written as a negated comparison so that NaN also becomes 0 before the conversion to int.
  if (!(pos >= 0.0))
    pos = 0.0;
  if (pos + page > kScrollRange)
    pos = kScrollRange;
  // The scroll bar itself keeps the position within its limit.
  return std::min(static_cast<int>(pos), ScrollLimit());
}

void CFrequencyEditorState::ScrollTo(int position)
{
  const double band = BandWidth();
  if (band <= 0.0)
    return;
  const int pos = std::clamp(position, 0, std::max(ScrollLimit(), 0));
  const double width = m_dViewStop - m_dViewStart;
  m_dViewStart = band * (static_cast<double>(pos) / kScrollRange);
  // The start is raised before the width is added, so scrolling to the far left still keeps the
  // width.
  if (m_dViewStart < 10.0)
    m_dViewStart = 10.0;
  m_dViewStop = m_dViewStart + width;
  ClampViewRange();
}

void CFrequencyEditorState::LimitZoom()
{
  if (m_dViewStart < 0.0)
    m_dViewStart = 10.0;
  // The rate comes from the current record, not the document. While it is 0, the upper edge is
  // limited by ClampViewRange alone.
  const double half = m_records[kCurrent].sampleRate / 2.0;
  if (half > 0.0 && m_dViewStop > half)
    m_dViewStop = half;
  ClampViewRange();
}

bool CFrequencyEditorState::ZoomIn()
{
  if (m_dViewStop - m_dViewStart < 2.0)
    return false;
  // A quarter of the width on each side of the marker halves the view: 100 to 2000 Hz with the
  // marker at 1000 becomes 525 to 1475. q is taken before either edge changes.
  const double q = (m_dViewStop - m_dViewStart) / 4.0;
  m_dViewStart = m_dMarkerFreq - q;
  m_dViewStop = m_dMarkerFreq + q;
  LimitZoom();
  return true;
}

void CFrequencyEditorState::ZoomOut()
{
  // One full width is added on each side, so the view triples before LimitZoom cuts it back.
  const double w = m_dViewStop - m_dViewStart;
  m_dViewStart -= w;
  m_dViewStop += w;
  LimitZoom();
}

void CFrequencyEditorState::ClampViewRange()
{
  // Non-finite edges are replaced first because std::clamp does not remove NaN.
  if (!std::isfinite(m_dViewStart))
    m_dViewStart = 10.0;
  if (!std::isfinite(m_dViewStop))
    m_dViewStop = kMaxViewFreq;
  m_dViewStart = std::clamp(m_dViewStart, kMinViewFreq, kMaxViewFreq);
  m_dViewStop = std::clamp(m_dViewStop, kMinViewFreq, kMaxViewFreq);
  if (m_dViewStop <= m_dViewStart) {
    // Keep the start where the user put it when there is room above it.
    if (m_dViewStart * 2.0 <= kMaxViewFreq)
      m_dViewStop = std::max(m_dViewStart * 2.0, m_dViewStart + 1.0);
    else
      m_dViewStart = m_dViewStop / 2.0;
  }
}

void CFrequencyEditorState::StepBack()
{
  m_nAnalysisPos = std::max<int64_t>(m_nAnalysisPos - m_records[kCurrent].bins, 0);
}

void CFrequencyEditorState::StepUp(int frames)
{
  // With 4096 bins and 10000 frames the position goes 0, 4096, 8192 and then stays, since 12288 is
  // past the end.
  if (m_nAnalysisPos + m_records[kCurrent].bins <= frames)
    m_nAnalysisPos += m_records[kCurrent].bins;
}

void CFrequencyEditorState::Memorize(int i)
{
  // i must be 1 or 2; index 0 would clear the very record that is copied next.
  ClearRecord(m_records[i]);
  CopyRecord(m_records[i], m_records[kCurrent]);
  m_records[i].visible = true;
}

void CFrequencyEditorState::ClearMemory(int i)
{
  ClearRecord(m_records[i]);
}

void CFrequencyEditorState::ToggleMemory(int i)
{
  m_records[i].visible = !m_records[i].visible;
}

void CFrequencyEditorState::FindPeakMarker()
{
  m_dMarkerFreq = FindPeak(m_records[kCurrent], m_dMarkerFreq);
}

void CFrequencyEditorState::SetMarkerAt(int x)
{
  m_dMarkerFreq = XToFreq(x);
}

void CFrequencyEditorState::ApplyConfig(const FrequencyEditorConfig& config, int sampleRate)
{
  m_nDftDataSize = std::clamp(config.dftDataSize, 1, kMaxDftDataSize);
  m_nDftSize = std::clamp(config.dftSize, 1, kMaxDftSize);
  m_nDftStartFreq = config.dftStart;
  m_nDftStopFreq = config.dftStop;
  if (sampleRate > 0)
    m_nDftStopFreq = std::min(m_nDftStopFreq, sampleRate / 2);
  m_bComputeFft = config.computeFft;
  // FFT mode ignores the dialog's stop frequency and uses half the rate. Without a document the
  // rate is 0 and the dialog's value stands.
  if (m_bComputeFft && sampleRate > 0)
    m_nDftStopFreq = sampleRate / 2;
  m_dViewStart = config.viewStart;
  m_dViewStop = config.viewStop;
  ClampViewRange();
  // An unsupported size keeps the previous one instead of falling back to a default.
  if (IsValidFftSize(config.fftSize))
    m_nFftSize = config.fftSize;
}

FrequencyEditorConfig CFrequencyEditorState::MakeConfig() const
{
  FrequencyEditorConfig c;
  c.dftDataSize = m_nDftDataSize;
  c.dftSize = m_nDftSize;
  c.dftStart = m_nDftStartFreq;
  c.dftStop = m_nDftStopFreq;
  c.viewStart = m_dViewStart;
  c.viewStop = m_dViewStop;
  c.fftSize = m_nFftSize;
  c.computeFft = m_bComputeFft;
  return c;
}

void CFrequencyEditorState::SetCustomLevel(double value)
{
  if (!std::isfinite(value))
    return;
  // The dialog works in negative values and the state in positive ones: -120.7 becomes 120, and a
  // positive entry ends at 10.
  SetLevel(static_cast<int>(std::clamp(-std::trunc(value), 10.0, 300.0)));
}

void CFrequencyEditorState::SetLevel(int level)
{
  m_nLevel = std::clamp(level, 10, 300);
}

void CFrequencyEditorState::SetWindow(int window)
{
  if (window >= 0 && window <= 9)
    m_nWindow = window;
}

void CFrequencyEditorState::SetDisplayStyle(int style)
{
  if (style >= 1 && style <= 3)
    m_nDisplayStyle = style;
}

bool CFrequencyEditorState::IsCustomLevel() const
{
  // These four levels must match the level commands in the view's MapCommands, or a preset would
  // count as custom.
  return m_nLevel != 60 && m_nLevel != 100 && m_nLevel != 150 && m_nLevel != 200;
}

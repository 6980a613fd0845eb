// The main frame's live analysis: the four analysis bars (made, fed and
// given the output rate here, docked by DockBarsDefault), the rings the
// render routine and the capture thread fill for them, and the input and
// output oscilloscopes (Tools > Input oscilloscope, Tools > Output
// oscilloscope).
//
// The render routine only pushes into the rings; a 20 ms timer on this
// thread runs the bars over every waiting block and keeps the newest block
// of each tap for the oscilloscopes, which never take the sample-data lock.

#include <QTimer>
#include <algorithm>

#include "analysis/AnalyzerBarWnd.h"
#include "analysis/LiveTap.h"
#include "analysis/Oscilloscope.h"
#include "app/MainFrame.h"
#include "engine/AudioOutput.h"
#include "engine/WaveIn.h"
#include "platform/BlockRing.h"
#include "res/CommandIds.h"
#include "res/Resource.h"

namespace {

// The templates of the bars in the render order: scope, spectrum, RMS,
// panning; and the order they are created in (RMS, spectrum, scope,
// panning).
constexpr unsigned kBarTemplates[CMainFrame::kAnalyzerBarCount] = {IDD_SCOPE_BAR, IDD_SPECTRUM_BAR,
                                                                   IDD_RMS_BAR, IDD_PANNING_BAR};
constexpr int kCreationOrder[CMainFrame::kAnalyzerBarCount] = {2, 1, 0, 3};
// Slots of the analysis ring and the output tap: the UI drains them every
// 20 ms, so this many blocks of any device period are never all waiting.
constexpr int kRingSlots = 16;

} // namespace

void CMainFrame::CreateAnalysis()
{
  m_pAnalysisRing =
      std::make_unique<CBlockRing>(kRingSlots, CAnalyzerBar::kMaxChannels, CAnalyzerBar::kMaxFrames);
  m_pOutputTap =
      std::make_unique<CBlockRing>(kRingSlots, CAudioOutput::kChannels, CAudioOutput::kBufferFrames);
  m_pOutputLive = std::make_unique<CLiveTap>(*m_pOutputTap);
  m_pInputLive = std::make_unique<CLiveTap>(m_InputTap);

  for (int index : kCreationOrder) {
    const unsigned id = kBarTemplates[index];
    CAnalyzerBarWnd* bar = CAnalyzerBarWnd::Make(id, this);
    if (bar && CreateDialogBar(bar, id)) {
      m_ppAnalyzerBars[static_cast<size_t>(index)] = bar;
    } else {
      delete bar;
    }
  }
  SetAnalyzerSampleRate();

  m_Transport.SetAnalysisRing(m_pAnalysisRing.get());
  m_Transport.SetOutputTap(m_pOutputTap.get());
  m_pAnalysisTimer = new QTimer(this);
  m_pAnalysisTimer->setInterval(kAnalysisTimerMs);
  connect(m_pAnalysisTimer, &QTimer::timeout, this, [this] { AnalysisTick(); });
  m_pAnalysisTimer->start();

  MapCommand(ID_TOOLS_INPUT_OSCILLOSCOPE, [this] { OnInputOscilloscope(); });
  MapCommand(ID_TOOLS_OUTPUT_OSCILLOSCOPE, [this] { OnOutputOscilloscope(); });
}

void CMainFrame::DeleteAnalysis()
{
  // The oscilloscopes read the taps: they go first.
  for (COscilloscope* scope : GetOscilloscopes())
    delete scope;
  m_Oscilloscopes.clear();
  if (m_pAnalysisTimer)
    m_pAnalysisTimer->stop();
  // The output is stopped already; the rings leave the render routine
  // before they go.
  m_Transport.SetAnalysisRing(nullptr);
  m_Transport.SetOutputTap(nullptr);
  for (CAnalyzerBarWnd*& bar : m_ppAnalyzerBars) {
    delete bar;
    bar = nullptr;
  }
  m_pInputLive.reset();
  m_pOutputLive.reset();
  m_pOutputTap.reset();
  m_pAnalysisRing.reset();
}

CAnalyzerBarWnd* CMainFrame::GetAnalyzerBarOfTemplate(unsigned templateId) const
{
  for (int i = 0; i < kAnalyzerBarCount; ++i)
    if (kBarTemplates[i] == templateId)
      return m_ppAnalyzerBars[static_cast<size_t>(i)];
  return nullptr;
}

void CMainFrame::SetAnalyzerSampleRate()
{
  const int rate = m_pAudioOutput ? m_pAudioOutput->GetSampleRate() : 0;
  if (rate <= 0)
    return;
  for (CAnalyzerBarWnd* bar : m_ppAnalyzerBars)
    if (bar)
      bar->SetSampleRate(rate);
}

void CMainFrame::AnalysisTick()
{
  // The device may have opened at another rate than the one configured.
  if (m_pAudioOutput && m_pAudioOutput->IsRunning()) {
    const int rate = m_pAudioOutput->GetSampleRate();
    for (CAnalyzerBarWnd* bar : m_ppAnalyzerBars)
      if (bar && rate > 0 && bar->GetBar().GetSampleRate() != rate)
        bar->SetSampleRate(rate);
  }
  if (m_pAnalysisRing) {
    std::array<CAnalyzerBar*, kAnalyzerBarCount> bars{};
    for (int i = 0; i < kAnalyzerBarCount; ++i)
      if (CAnalyzerBarWnd* bar = m_ppAnalyzerBars[static_cast<size_t>(i)])
        bars[static_cast<size_t>(i)] = &bar->GetBar();
    FeedAnalyzerBars(*m_pAnalysisRing, bars.data(), kAnalyzerBarCount);
  }
  for (CAnalyzerBarWnd* bar : m_ppAnalyzerBars)
    if (bar)
      bar->Refresh();
  // Whether an oscilloscope is open or not, the taps never keep old
  // blocks: an oscilloscope opened later starts from the newest.
  if (m_pOutputLive)
    m_pOutputLive->Drain();
  if (m_pInputLive)
    m_pInputLive->Drain();
}

std::vector<COscilloscope*> CMainFrame::GetOscilloscopes() const
{
  return m_Oscilloscopes;
}

COscilloscope* CMainFrame::OnInputOscilloscope()
{
  return OpenOscilloscope(false);
}

COscilloscope* CMainFrame::OnOutputOscilloscope()
{
  return OpenOscilloscope(true);
}

COscilloscope* CMainFrame::OpenOscilloscope(bool output)
{
  if (!m_pOutputLive || !m_pInputLive)
    return nullptr;
  QString caption;
  COscilloscope* scope = nullptr;
  if (output) {
    caption = QStringLiteral("Output: ") +
              QString::fromStdString(m_pAudioOutput ? m_pAudioOutput->GetDeviceName() : std::string());
    // Silent blocks while no document plays draw as no signal.
    scope = new COscilloscope(
        true, *m_pOutputLive, [this] { return m_pPlayingDoc.load() != nullptr; }, this);
  } else {
    engine::CWaveIn input;
    caption = QStringLiteral("Input: ") + QString::fromUtf8(input.GetDeviceName(m_nAudioInId));
    scope = new COscilloscope(
        false, *m_pInputLive, [this] { return m_bRecording.load() || m_bMonitoring.load(); }, this);
  }
  if (!scope->Create(caption)) {
    delete scope;
    return nullptr;
  }
  m_Oscilloscopes.push_back(scope);
  connect(scope, &QObject::destroyed, this, [this, scope] {
    m_Oscilloscopes.erase(std::remove(m_Oscilloscopes.begin(), m_Oscilloscopes.end(), scope),
                          m_Oscilloscopes.end());
  });
  scope->show();
  return scope;
}

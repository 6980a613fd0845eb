/*
 * Connects four tool commands to the analysis windows, passing each the document's sound and the
 * selection ends as they stand when the command runs. CloseAnalysisWindows goes the other way: it
 * identifies the sound by the address of m_Wave, so it has to be called while that member still
 * exists.
 */
#include "analysis/AnalysisLaunch.h"
#include "analysis/AnalysisWindows.h"
#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"

void CQuorvaneDoc::MapAnalysisCommands()
{
  MapCommand(ID_TOOLS_STATISTICS, [this] { OnStatistics(); });
  MapCommand(ID_FILE_PROPERTIES, [this] { OnProperties(); });
  MapCommand(ID_TOOLS_3D_SPECTRUM, [this] { On3DSpectrumAnalysis(); });
  MapCommand(ID_TOOLS_SONOGRAM, [this] { OnSonogram(); });
}

void CQuorvaneDoc::OnStatistics()
{
  analysiswindows::RunStatistics(m_Wave, m_SampleEditor.m_nSelStart, m_SampleEditor.m_nSelStop, m_pMainFrame);
}

void CQuorvaneDoc::OnProperties()
{
  analysiswindows::RunProperties(m_Wave, m_SampleEditor.m_nSelStart, m_SampleEditor.m_nSelStop);
}

void CQuorvaneDoc::On3DSpectrumAnalysis()
{
  analysiswindows::Open3DSpectrum(m_Wave, m_SampleEditor.m_nSelStart, m_SampleEditor.m_nSelStop);
}

void CQuorvaneDoc::OnSonogram()
{
  analysiswindows::OpenSonogram(m_Wave, m_SampleEditor.m_nSelStart, m_SampleEditor.m_nSelStop);
}

void CQuorvaneDoc::CloseAnalysisWindows()
{
  analysiswindows::CloseWindowsOf(&m_Wave);
}

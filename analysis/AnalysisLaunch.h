#pragma once

// Opening the analysis windows and dialogs of a document's sound: Tools >
// Statistics, File > Properties, Tools > Sonogram and Tools > 3D Spectrum
// analysis. The sonogram and 3D windows are top-level and register with
// AnalysisWindows so the document closes them with itself.
// Thread: UI only.

class CWave;
class CMainFrameHost;
class C3DFrequencyEditorFrm;
class CSonogramFrm;

namespace analysiswindows {

// The selection is start .. end of the document's editor.
void RunStatistics(CWave& wave, int start, int end, CMainFrameHost* host);
void RunProperties(CWave& wave, int start, int end);
CSonogramFrm* OpenSonogram(CWave& wave, int start, int end);
// Null after "OpenGL error: init error" when no GL context can be made.
C3DFrequencyEditorFrm* Open3DSpectrum(CWave& wave, int start, int end);

}  // namespace analysiswindows

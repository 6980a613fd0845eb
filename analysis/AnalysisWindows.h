#pragma once

// The windows that keep a pointer to a document's sound (sonogram and 3D
// spectrum) register here, so the document closes them before the sound
// goes.
// Thread: UI only.

class CWave;
class QWidget;

namespace analysiswindows {

void Register(QWidget* window, const CWave* wave);
// Closes and deletes every registered window of the sound.
void CloseWindowsOf(const CWave* wave);
// How many are open for the sound.
int CountWindowsOf(const CWave* wave);

}  // namespace analysiswindows

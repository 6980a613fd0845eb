#pragma once

// Paints the spectrum picture of a state (CSpectrumPicture) into an image
// through the document's device context, with the window's drawing
// objects: grid, notes and marker pens, the record pens in their colours,
// the background, margin and fill brushes and the 8-point font.
//
// Thread: UI only (fonts need the GUI application).

class CFrequencyEditorState;
class QImage;

void PaintSpectrumPicture(QImage& image, const CFrequencyEditorState& state);

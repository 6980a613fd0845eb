#pragma once

// CNoteDlg: the frequency of a note of the equal-tempered scale: a note
// name, an accidental and an octave (0 .. 8; octave 3 holds A at 440 Hz).
// The caller reads m_dFrequency after OK.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

class CNoteDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 236;
  static constexpr unsigned kFrequencyId = 1159;
  static constexpr unsigned kNoteId = 1160;
  static constexpr unsigned kNoneId = 1161;
  static constexpr unsigned kFlatId = 1162;
  static constexpr unsigned kSharpId = 1163;
  static constexpr unsigned kOctaveId = 1164;
  static constexpr unsigned kOctaveDownId = 1167;
  static constexpr unsigned kOctaveUpId = 1168;
  // Accidentals.
  static constexpr int kNatural = 0;
  static constexpr int kSharp = 1;
  static constexpr int kFlat = 2;

  explicit CNoteDlg(QWidget* parent = nullptr);
  ~CNoteDlg() override;

  // f = 55 Hz x 2^octave x 2^(semitones above A / 12), then a semitone down
  // (flat) or up (sharp). note: 0 A .. 6 G.
  static double NoteFrequency(int note, int accidental, int octave);

  int m_nAccidental = kNatural;
  int m_nOctave = 3;
  double m_dFrequency = 0.0;

protected:
  void OnInitDialog() override;

private:
  void Compute();

  QComboBox* m_pNote;
  QButtonGroup* m_pAccidentals;
  QLineEdit* m_pOctave;
  QLineEdit* m_pFrequency;
};

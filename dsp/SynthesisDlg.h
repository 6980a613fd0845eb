#pragma once

// CSynthesisDlg: the settings of Tools > Synthesis > Simple: frequency,
// waveform type, volume (shown in dB, kept as a linear gain), where to
// write (whole file, selection, inserted at the start, appended at the end)
// with the duration of an insertion, and how to mix. The caller sets the
// members (values outside the choices are taken to the nearest), runs it
// and reads them back on OK. With m_nSampleRate set, a frequency at or above
// half of it is refused.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

class CSynthesisDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 158;
  static constexpr unsigned kFrequencyId = 1049;
  static constexpr unsigned kTypeId = 1050;
  static constexpr unsigned kVolumeId = 1051;
  static constexpr unsigned kNoteId = 1158;
  static constexpr unsigned kWholeFileId = 1058;
  static constexpr unsigned kSelectionId = 1059;
  static constexpr unsigned kAtStartId = 1060;
  static constexpr unsigned kAtEndId = 1061;
  static constexpr unsigned kDurationId = 1062;
  static constexpr unsigned kNoMixId = 1063;
  static constexpr unsigned kMixId = 1064;
  static constexpr unsigned kMultiplyId = 1065;
  // The longest sound a synthesis may insert, in seconds.
  static constexpr double kMaxDuration = 3600.0;

  explicit CSynthesisDlg(QWidget* parent = nullptr);
  ~CSynthesisDlg() override;

  float m_fFrequency = 1000.0f;
  int m_nType = 0;
  float m_fVolume = 1.0f;
  int m_nIgnored = 0;  // handed to the generator, which does not look at it
  int m_nPosition = 0;
  float m_fDuration = 1.0f;
  int m_nMix = 0;
  int m_nSampleRate = 0;  // the file's rate; 0: no upper frequency check

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void OnNote();

  QLineEdit* m_pFrequency;
  QComboBox* m_pType;
  QLineEdit* m_pVolume;
  QLineEdit* m_pDuration;
  QButtonGroup* m_pPositions;
  QButtonGroup* m_pMixes;
};

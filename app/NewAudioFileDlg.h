#pragma once

// CNewAudioFileDlg: the rate, channels, sample format and length of a new,
// silent sound (File > New). The caller sets the members, runs the dialog
// and reads them back on OK.
//
// The rate and channel buttons set their member at once; their "Other"
// buttons only enable the edit beside them, which OK reads. The bits
// buttons set the bits and the format (64 bits is always float). The size
// is a duration in seconds (size type 1) or a frame count (size type 0).
//
// OK checks, in order, the rate typed for "Other" ("Frequency Error" for
// 0 or less), the channels typed for "Other" ("Channel Error" outside
// 1..16), then the duration ("Length Error" for 0 or less, or no number)
// or the frame count ("Sample number Error" below 1); a failure keeps the
// dialog open with the values read so far in the members. Numbers are read
// and shown in the C locale.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QLineEdit;
class QRadioButton;

class CNewAudioFileDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 159;
  static constexpr unsigned kMonoId = 1148;
  static constexpr unsigned kStereoId = 1149;
  static constexpr unsigned kOtherChannelsId = 1150;
  static constexpr unsigned kChannelsEditId = 1051;
  static constexpr unsigned k11025HzId = 1151;
  static constexpr unsigned k22050HzId = 1152;
  static constexpr unsigned k44100HzId = 1153;
  static constexpr unsigned k48000HzId = 1154;
  static constexpr unsigned k96000HzId = 1155;
  static constexpr unsigned kOtherRateId = 1156;
  static constexpr unsigned kRateEditId = 1052;
  static constexpr unsigned k8BitsId = 1053;
  static constexpr unsigned k16BitsId = 1054;
  static constexpr unsigned k24BitsId = 1055;
  static constexpr unsigned k32BitsPcmId = 1056;
  static constexpr unsigned k32BitsFloatId = 1057;
  static constexpr unsigned k64BitsFloatId = 1059;
  static constexpr unsigned kDurationId = 1157;
  static constexpr unsigned kDurationEditId = 1058;
  static constexpr unsigned kSampleId = 1158;
  static constexpr unsigned kSampleEditId = 1060;
  // The edits are read up to this many characters.
  static constexpr int kMaxText = 256;

  explicit CNewAudioFileDlg(QWidget* parent = nullptr);
  ~CNewAudioFileDlg() override;

  int m_nSampleRate = 44100;
  int m_nChannels = 1; // 1..16
  int m_nBitsPerSample = 16;
  int m_nFormat = 1;        // 1 integer PCM, 3 float
  float m_fDuration = 1.0f; // seconds, when m_nSizeType is 1
  int m_nSampleCount = 10000;
  int m_nSizeType = 1; // 1 duration, 0 sample count

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QRadioButton* Radio(unsigned id) const;
  void SetSizeType(int type);

  QLineEdit* m_pChannels;
  QLineEdit* m_pRate;
  QLineEdit* m_pDuration;
  QLineEdit* m_pSamples;
};

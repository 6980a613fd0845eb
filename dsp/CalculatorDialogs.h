#pragma once

// The two tempo calculators; neither changes a sound.
// - CBpmCalculatorDlg: the selection's length and a number of beats give
//   the beat duration and the tempo, recomputed at every change of the
//   beats edit (a value that is no count above 0 is ignored). No OK or
//   Cancel: it is closed by its window.
// - CDelayCalculatorDlg: a tempo gives the delay time and rate of eleven
//   note values, recomputed at every change of the tempo edit (a value not
//   above 0 is ignored).
//
// Thread: UI only.

#include <array>
#include <cstdint>

#include "framework/Dialog.h"

class QLabel;
class QLineEdit;

class CBpmCalculatorDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 221;
  static constexpr unsigned kBeatsId = 1134;
  static constexpr unsigned kDurationId = 1135;
  static constexpr unsigned kBpmId = 1133;

  explicit CBpmCalculatorDlg(QWidget* parent = nullptr);
  ~CBpmCalculatorDlg() override;

  int m_nSelStart = 0;
  int m_nSelEnd = 0;
  int m_nSampleRate = 0;
  int m_nBeats = 0;

protected:
  void OnInitDialog() override;

private:
  void UpdateResults();

  QLineEdit* m_pBeats;
  QLabel* m_pDuration;
  QLabel* m_pBpm;
};

class CDelayCalculatorDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 223;
  static constexpr unsigned kBpmId = 1135;
  static constexpr int kRows = 11;
  struct CRow {
    const char* pszLabel;
    double dFactor;  // seconds x BPM
    unsigned nDelayId;
    unsigned nRateId;
  };
  static const std::array<CRow, kRows> kRowTable;

  explicit CDelayCalculatorDlg(QWidget* parent = nullptr);
  ~CDelayCalculatorDlg() override;

  double m_dBpm = 120.0;

protected:
  void OnInitDialog() override;

private:
  void OnBpmChanged();

  QLineEdit* m_pBpm;
  std::array<QLineEdit*, kRows> m_Delays{};
  std::array<QLineEdit*, kRows> m_Rates{};
};

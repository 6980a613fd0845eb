#pragma once

// The small dialogs of the region and silence tools:
// - CAutoDetectRegionDlg: a level (-120..10 dB, "Level error"), a duration
//   (above 0, at most 100 s, "Duration error") and where the markers go;
//   shared by the silence remover under its own caption.
// - CSetMarkerBpmDlg: a tempo (0 < BPM <= 310) and a measure (0 < measure
//   <= 129), both "Value error"; also refused when the grid would place
//   more than 65536 markers on the frames it is given.
// - CSetNRegionsDlg: a region count 1..255.
// Text that is no number counts as refused.
//
// Thread: UI only.

#include <QString>

#include "framework/Dialog.h"

class QButtonGroup;
class QLineEdit;

class CAutoDetectRegionDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 172;
  static constexpr unsigned kLevelId = 1076;
  static constexpr unsigned kDurationId = 1077;
  static constexpr unsigned kMiddleId = 1088;
  static constexpr unsigned kStartId = 1086;
  static constexpr unsigned kEndId = 1085;
  static constexpr unsigned kStartAndEndId = 1087;

  explicit CAutoDetectRegionDlg(QWidget* parent = nullptr);
  ~CAutoDetectRegionDlg() override;

  float m_fDuration = 0.25f;
  float m_fLevel = -40.0f;
  int m_nPosition = 0;
  QString m_strCaption = QStringLiteral("Auto detect region");

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pLevel;
  QLineEdit* m_pDuration;
  QButtonGroup* m_pPositions;
};

class CSetMarkerBpmDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 175;
  static constexpr unsigned kBpmId = 1081;
  static constexpr unsigned kMeasureId = 1080;
  static constexpr double kMaxMarkers = 65536.0;

  explicit CSetMarkerBpmDlg(QWidget* parent = nullptr);
  ~CSetMarkerBpmDlg() override;

  float m_fBpm = 125.0f;
  float m_fMeasure = 1.0f;
  // The span the grid will cover and its rate; 0 skips the marker count.
  int64_t m_nFrames = 0;
  int m_nSampleRate = 0;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pBpm;
  QLineEdit* m_pMeasure;
};

class CSetNRegionsDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 218;
  static constexpr unsigned kCountId = 1122;

  explicit CSetNRegionsDlg(QWidget* parent = nullptr);
  ~CSetNRegionsDlg() override;

  int m_nCount = 8;

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  QLineEdit* m_pCount;
};

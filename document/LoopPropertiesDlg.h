#pragma once

// CLoopPropertiesDlg: the start, end, type, play count and MIDI unity note
// of a sound's first loop. The caller sets the members, runs it and reads
// them back on OK; bounding start and end by the sound and ordering them
// is the caller's.
//
// OK refuses a negative start, end or count with "Value error" and a note
// outside 0..255 (read as hexadecimal from the "Midi (hexa)" edit) with
// "Note error"; the dialog then stays open.
//
// Thread: UI only.

#include "framework/Dialog.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CLoopPropertiesDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 207;
  static constexpr unsigned kStartId = 1105;
  static constexpr unsigned kRangeId = 1106;
  static constexpr unsigned kEndId = 1107;
  static constexpr unsigned kNoteHexId = 1108;
  static constexpr unsigned kForwardId = 1109;
  static constexpr unsigned kAlternatingId = 1110;
  static constexpr unsigned kBackwardId = 1111;
  static constexpr unsigned kCountId = 1113;
  static constexpr unsigned kInfiniteId = 1114;
  static constexpr unsigned kCountEditId = 1115;
  static constexpr unsigned kNoteComboId = 1124;

  explicit CLoopPropertiesDlg(QWidget* parent = nullptr);
  ~CLoopPropertiesDlg() override;

  int m_nStart = 0;
  int m_nEnd = 0;
  int m_nType = 0; // 0 forward, 1 alternating, 2 backward
  int m_nNote = 0;
  int m_nPlayCount = 0; // 0 infinite

protected:
  void OnInitDialog() override;
  bool OnOK() override;

private:
  void OnNoteSelected(int index);
  void OnInfinite();
  void OnCount();

  QLineEdit* m_pStart;
  QLineEdit* m_pEnd;
  QLineEdit* m_pRange;
  QComboBox* m_pNote;
  QLineEdit* m_pNoteHex;
  QRadioButton* m_pTypes[3];
  QRadioButton* m_pInfinite;
  QRadioButton* m_pCount;
  QLineEdit* m_pCountEdit;
};

#pragma once

// CColorConfigurationDlg (Options > Color and skin configurations > Editor
// colors): edits a working copy of the 68 colours. "Apply" gives them to
// the main frame, writes them as quorvane.skin in the settings folder and
// makes that the skin file; "Save as skin" writes them where the user
// chooses. OK and Cancel only close; nothing else changes the frame.
//
// Thread: UI only.

#include "document/SkinSettings.h"
#include "framework/Dialog.h"

class CMainFrame;
class QLabel;
class QLineEdit;
class QListWidget;

class CColorConfigurationDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 230;
  static constexpr unsigned kApplyId = 1142;
  static constexpr unsigned kDefaultId = 1143;
  static constexpr unsigned kListId = 1144;
  static constexpr unsigned kSelectId = 1145;
  static constexpr unsigned kValueId = 1146;
  static constexpr unsigned kSaveAsId = 1147;
  static constexpr unsigned kSwatchId = 1148;
  static constexpr int kSwatchSize = 20;

  explicit CColorConfigurationDlg(CMainFrame* frame, QWidget* parent = nullptr);

  // The selected colour's index, -1 when none.
  int GetSelection() const;
  void OnApply();
  void OnDefault();
  void OnSelect();
  void OnSaveAsSkin();

  CMainFrame* m_pMainFrame;
  CSkinSettings m_Skin;

protected:
  void OnInitDialog() override;

private:
  // The swatch and the "%6.6X" value of the selected colour.
  void ShowSelection();

  QListWidget* m_pList;
  QLineEdit* m_pValue;
  QLabel* m_pSwatch;
};

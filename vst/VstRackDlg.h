#pragma once

// CVSTRack: the modeless "VST Rack" window. It owns the rack's chain from
// construction (the render routine, the offline apply and the batch
// processor ask it which slot runs at each position), and from Create on
// the rack's operations (CVstRackModel) with one CVstEditorDlg per slot
// whose plug-in has an editor. Closing it only hides it; plug-ins keep
// running. The controls only forward to the model and show what it says.
//
// Thread: UI only, except GetActivePlugin (any thread, no locks).

#include <QDialog>
#include <QPoint>
#include <memory>
#include <string>

#include "vst/RackChain.h"
#include "vst/RackModel.h"
#include "vst/RackScan.h"

class CVstHost;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class CVSTRack : public QDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 140;
  // Control ids (object names).
  enum : unsigned {
    kPluginListId = 1400,
    kChainListId,
    kSliderId,
    kSliderTextId,
    kParamTextId,
    kPresetListId,
    kParamListId,
    kLoadVstId,
    kAddToChainId,
    kRemoveId,
    kArrowRemoveId,
    kViewId,
    kUpId,
    kDownId,
    kMuteId,
    kSoloId,
    kClearMutesId,
    kResetChainId,
    kLoadFxpId,
    kSaveFxpId,
    kLoadFxbId,
    kSaveFxbId,
    kLoadChainId,
    kSaveChainId,
    kScanId,
    kStopId,
    kListAddId,
    kListRemoveId,
    kScanTextId,
  };

  CVSTRack();
  ~CVSTRack() override;

  // Thread: any. See CVstRackChain.
  int GetActivePlugin(int position) const { return m_Chain.GetActivePlugin(position); }
  // False with "VST Rack empty, insert VST effect first" shown.
  bool CheckChain();
  int GetChainSlot(int position) const { return m_Chain.GetChainSlot(position); }
  void SetChainSlot(int position, int slot) { m_Chain.SetChainSlot(position, slot); }
  const CVstRackChain& GetChain() const { return m_Chain; }

  void SetHost(CVstHost* host) { m_pHost = host; }
  // Builds the controls and the model (once); false without a host.
  bool Create();
  bool IsCreated() const { return m_pModel != nullptr; }
  CVstRackModel* GetModel() const { return m_pModel.get(); }

  // The folder "Load chain" starts in (SorPathOpen, copied in each time
  // the rack is shown).
  std::string m_strChainFolder;
  std::string m_strListPath;
  // VSTPathOpen: where "Load VST" starts; updated to the chosen folder.
  std::string m_strPluginFolder;

  // The commands (also for tests).
  void OnLoadVst();
  void OnAddToChain();
  void OnRemoveFromChain();
  void OnView();
  void OnUp();
  void OnDown();
  void OnMute();
  void OnSolo();
  void OnClearMutes();
  void OnResetChain();
  void OnLoadFxp();
  void OnSaveFxp();
  void OnLoadFxb();
  void OnSaveFxb();
  void OnLoadChain();
  void OnSaveChain();
  void OnScan();
  void OnStop();
  void OnListAdd();
  void OnListRemove();
  // A click on a chain row.
  void SelectPosition(int position);
  void OnSliderMoved(int position);
  // The drops: a plug-in list entry or a chain row released over the
  // chain row (-1: over no row).
  void DropListEntry(int index, int row);
  void DropChainRow(int from, int row);

  // Refreshes the whole plug-in list from the list file.
  void FillPluginList();
  // One chain row, and every row.
  void UpdateChainRow(int position);
  void UpdateChainRows();
  bool IsScanning() const { return m_Scan.IsScanning(); }
  // Waits for a scan to end (shut-down, tests).
  void JoinScan() { m_Scan.Join(); }

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void RefreshLists();
  void ShowParameter();
  void SelectChainRow(int position);
  void UpdateScanButtons();
  void OnScanFinished(int count, const QString& text);
  std::string AskOpenFile(const char* title, const char* filter, const std::string& folder,
                          const char* extension);
  std::string AskSaveFile(const char* title, const char* filter, const std::string& folder,
                          const char* extension);

  CVstRackChain m_Chain;
  CVstHost* m_pHost = nullptr;
  std::unique_ptr<CVstRackModel> m_pModel;
  CVstScanJob m_Scan;
  std::string m_strScanFolder;
  QTimer* m_pScanTimer = nullptr;
  QTreeWidget* m_pPlugins = nullptr;
  QTreeWidget* m_pChainList = nullptr;
  QSlider* m_pSlider = nullptr;
  QLineEdit* m_pSliderText = nullptr;
  QLineEdit* m_pParamText = nullptr;
  QListWidget* m_pPresets = nullptr;
  QListWidget* m_pParams = nullptr;
  QLabel* m_pScanText = nullptr;
  bool m_bFilling = false;
  // Drag state: from the plug-in list or the chain, and what is dragged.
  bool m_bDragList = false;
  bool m_bDragChain = false;
  int m_nDragIndex = -1;
  QPoint m_DragStart;
};

#pragma once

// CVstRackModel: what the rack window does, without the window. It works on
// the rack's chain (CVstRackChain) and the host, keeps the selection mark,
// the selected parameter, the preset and parameter rows and one editor
// window per slot, and turns every operation's outcome into the messages
// and questions the window shows (through the Ui functions it is given).
// The window only forwards its controls here and copies the texts back.
//
// Editor windows belong to the window side: the model asks its factory
// for one (hidden), opens the plug-in's editor into its native parent,
// sizes it and titles it; closing always sends effEditClose before the
// window is destroyed, since a plug-in's editor must not outlive its
// parent.
//
// Thread: UI only. The audio thread reads only the chain (GetActivePlugin).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vst/RackChain.h"
#include "vst/VstHost.h"

namespace vstrack {
inline constexpr const char* kUnableToLoad = "Unable to load: %s";
inline constexpr const char* kSlotFull = "Rack slot full, replace?";
inline constexpr const char* kResetQuestion = "Do you want to reset all the chain?";
inline constexpr const char* kNoGui = "No VST GUI";
inline constexpr const char* kSetWindowPosError = "SetWindowPos Error";
inline constexpr const char* kUnableToSaveFxp = "Unable to save fxp file";
inline constexpr const char* kUnableToSaveFxb = "Unable to save fxb file";
inline constexpr const char* kEmptyRow = "-----";
inline constexpr const char* kPluginFilter = "VST Plugin (*.so)|*.so|All Files (*.*)|*.*";
inline constexpr const char* kOpenPresetFilter = "Preset (*.fxp)|*.fxp|All Files (*.*)|*.*";
inline constexpr const char* kSavePresetFilter = "Fxp file (*.fxp)|*.fxp|All Files (*.*)|*.*";
inline constexpr const char* kOpenBankFilter = "Bank (*.fxb)|*.fxb|All Files (*.*)|*.*";
inline constexpr const char* kSaveBankFilter = "Fxb file (*.fxb)|*.fxb|All Files (*.*)|*.*";
} // namespace vstrack

// One plug-in's editor window as the model sees it.
class IVstEditorWindow {
public:
  virtual ~IVstEditorWindow() = default;
  // The native window the plug-in opens its editor into (an X11 window id
  // on Linux, as a pointer-sized value).
  virtual void* NativeParent() = 0;
  // Sets the client area; false when the window system refused.
  virtual bool ResizeClient(int width, int height) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Hides and shows again, so it comes to the front.
  virtual void ShowFront() = 0;
};

class CVstRackModel {
public:
  struct Ui {
    // A message box with an OK button.
    std::function<void(const std::string& text)> message;
    // Yes/No (or OK/Cancel): true for Yes.
    std::function<bool(const std::string& question)> ask;
    // A new, hidden editor window for the slot; null when none can be made.
    std::function<std::unique_ptr<IVstEditorWindow>(int slot)> makeEditor;
  };

  // What ShowParameter puts in the slider, its text and the parameter text.
  struct ParameterView {
    int slider = 100;
    std::string sliderText = "0.00";
    std::string parameterText = " ";
  };

  CVstRackModel(CVstRackChain& chain, CVstHost& host, Ui ui);
  // Closes every editor (effEditClose first); the plug-ins stay loaded.
  ~CVstRackModel();
  CVstRackModel(const CVstRackModel&) = delete;
  CVstRackModel& operator=(const CVstRackModel&) = delete;

  CVstRackChain& Chain() { return m_Chain; }
  const CVstRackChain& Chain() const { return m_Chain; }

  // The selection mark, -1 for none.
  int GetSelected() const { return m_nSelected; }
  int GetSelectedSlot() const { return m_Chain.GetChainSlot(m_nSelected); }
  // A click on a chain row: the lists are filled for that position, its
  // remembered program selected, parameter 0 selected (none when empty).
  void Select(int position);

  // "Load VST", "Add to chain" and a dropped list entry. The plug-in goes
  // to position (0 when outside 0..255); an occupied position asks first
  // and, on Yes, its own plug-in is removed. The slot used, or -1.
  int LoadPluginToChain(const std::string& path, int position);
  // "Suppr" and the third arrow: removes the selected position's plug-in,
  // then selects the next position.
  void OnRemoveFromChain();
  // "Reset chain" after its question: every editor closed, every plug-in
  // unloaded, every position, mute and program cleared.
  void ResetChain();
  // The same with the question; false when the user said no.
  bool AskResetChain();

  // "Up", "Dn", "M", "S", "R" on the selected position; the selection
  // follows a moved plug-in. False when nothing changed.
  bool Up();
  bool Down();
  void Mute();
  void Solo();
  void ClearMutes();
  // A chain row dragged onto another: their slots swap; -1 as either end
  // changes nothing.
  bool DropChainRow(int from, int to);

  // "View" and a double click: the selected slot's editor comes to the
  // front; "No VST GUI" when the plug-in has none; nothing when empty.
  void View();

  // The chain list's texts.
  std::string RowName(int position) const { return m_Chain.RowName(position, m_Host); }
  static std::string RowPosition(int position) { return CVstRackChain::RowPosition(position); }

  // The preset and parameter lists ("%3.3d: %s").
  const std::vector<std::string>& PresetRows() const { return m_PresetRows; }
  const std::vector<std::string>& ParameterRows() const { return m_ParameterRows; }
  // The preset row to select: the slot's remembered program, -1 for none.
  int GetSelectedPreset() const { return m_Chain.GetProgram(GetSelectedSlot()); }
  int GetSelectedParameter() const { return m_nParameter; }
  // A preset row chosen: remembered and sent to the plug-in.
  void SelectPreset(int row);
  void SelectParameter(int row);
  // The slider moved to position (0 top .. 100 bottom): the selected
  // parameter becomes 1 - position / 100.
  void SetSlider(int position);
  // The slider, slider text and parameter text; nullopt when they stay as
  // they are (a parameter selected on an empty position).
  std::optional<ParameterView> ShowParameter() const;

  // "Load FXP", "Save FXP", "Load FXB", "Save FXB" on the selected slot;
  // failures (and an empty position) show their message. False on failure.
  bool LoadFxp(const std::string& path);
  bool SaveFxp(const std::string& path);
  bool LoadFxb(const std::string& path);
  bool SaveFxb(const std::string& path);

  // "Load chain": the rack is reset (editors closed) and read; the rows,
  // programs and editors (titled with each library's path) come back.
  // The result is a CVstRackChain::ChainResult; its message is shown.
  int LoadChain(const std::string& path, const CVstHost::PathApprover& approve);
  int SaveChain(const std::string& path);

  // The slot's editor window, or null.
  IVstEditorWindow* GetEditor(int slot) const;
  // An editor's size request (audioMasterSizeWindow), on the UI thread.
  void OnSizeWindow(int slot, int width, int height);
  // Sizes the slot's editor window from effEditGetRect (right - left by
  // bottom - top; 10 x 10 without a rectangle).
  void SizeEditorWindow(int slot);
  // Every editor: effEditClose, then its window goes. For shut-down.
  void CloseEditors();

private:
  void Message(const std::string& text) const;
  void RemoveSlot(int slot);
  void CloseEditor(int slot);
  void OpenEditor(int slot, const std::string& title);
  void FillLists();
  void FillPresetsByProgram();

  CVstRackChain& m_Chain;
  CVstHost& m_Host;
  Ui m_Ui;
  int m_nSelected = -1;
  int m_nParameter = -1;
  std::vector<std::string> m_PresetRows;
  std::vector<std::string> m_ParameterRows;
  std::array<std::unique_ptr<IVstEditorWindow>, CVstHost::kSlotCount> m_Editors;
};

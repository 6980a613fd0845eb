/*
 * Carries out the rack window's commands on the chain, the host and the editor windows, and holds
 * the selection and the text rows for the window. Questions, messages and editor windows come
 * through the Ui callbacks, and a missing callback is skipped: a question then counts as yes.
 * FillLists rebuilds the rows from the plug-in in the selected slot. An editor has to close before
 * its plug-in is unloaded, so each path that removes plug-ins closes the editors first.
 */
#include "vst/RackModel.h"

#include <cstdio>

namespace {

// A 1023-character name and its prefix fit in row, so nothing is cut; index 7 gives "007: name".
std::string Row(int index, const char* text)
{
  char row[1100];
  std::snprintf(row, sizeof row, "%3.3d: %s", index, text);
  return row;
}

} // namespace

CVstRackModel::CVstRackModel(CVstRackChain& chain, CVstHost& host, Ui ui)
    : m_Chain(chain), m_Host(host), m_Ui(std::move(ui))
{
}

// Closing goes through m_Host, so the host must still exist here.
CVstRackModel::~CVstRackModel()
{
  CloseEditors();
}

void CVstRackModel::Message(const std::string& text) const
{
  if (m_Ui.message)
    m_Ui.message(text);
}

void CVstRackModel::Select(int position)
{
  m_nSelected = position >= 0 && position < CVstRackChain::kPositions ? position : -1;
  FillLists();
}

// Reads preset names by index, without calling SetProgram. The first parameter becomes the chosen
// one, or -1 when there is none.
void CVstRackModel::FillLists()
{
  m_PresetRows.clear();
  m_ParameterRows.clear();
  const int slot = GetSelectedSlot();
  if (!m_Host.GetEffect(slot)) {
    m_nParameter = -1;
    return;
  }
  const int programs = m_Host.GetNumPrograms(slot);
  for (int i = 0; i < programs; ++i) {
    char name[1024] = {};
    m_Host.GetProgramNameIndexed(slot, 0, i, name, sizeof name);
    m_PresetRows.push_back(Row(i, name));
  }
  const int params = m_Host.GetNumParams(slot);
  for (int i = 0; i < params; ++i) {
    char name[1024] = {};
    m_Host.GetParamName(slot, i, name, sizeof name);
    m_ParameterRows.push_back(Row(i, name));
  }
  m_nParameter = params > 0 ? 0 : -1;
}

// Selects each program in turn to ask for its name, which leaves the plug-in on the last one; the
// caller has to select the wanted program afterwards, as LoadFxb does with 0.
void CVstRackModel::FillPresetsByProgram()
{
  // After a bank: names as the plug-in gives them program by program.
  m_PresetRows.clear();
  const int slot = GetSelectedSlot();
  const int programs = m_Host.GetNumPrograms(slot);
  for (int i = 0; i < programs; ++i) {
    m_Host.SetProgram(slot, i);
    char name[1024] = {};
    m_Host.GetProgramName(slot, name, sizeof name);
    m_PresetRows.push_back(Row(i, name));
  }
}

// A position out of range becomes 0. An occupied position is emptied before the new library loads,
// so a failed load leaves it empty. Returns the slot, or -1 on refusal or failure.
int CVstRackModel::LoadPluginToChain(const std::string& path, int position)
{
  if (position < 0 || position >= CVstRackChain::kPositions)
    position = 0;
  if (m_Chain.GetChainSlot(position) >= 0) {
    if (m_Ui.ask && !m_Ui.ask(vstrack::kSlotFull))
      return -1;
    // The plug-in at the position the new one goes to, whatever is selected.
    RemoveSlot(m_Chain.GetChainSlot(position));
  }
  const int slot = m_Host.LoadPlugin(path);
  if (slot < 0) {
    char text[1200];
    std::snprintf(text, sizeof text, vstrack::kUnableToLoad, path.c_str());
    Message(text);
    return -1;
  }
  // The position is set last, once the slot is filled and unmuted, because from then on the audio
  // thread can pick it.
  m_Chain.SetMuted(slot, false);
  m_Chain.SetChainSlot(position, slot);
  m_nSelected = position;
  if (m_Host.HasEditor(slot))
    OpenEditor(slot, path);
  FillLists();
  m_Host.SetProgram(slot, 0);
  m_Chain.SetProgram(slot, 0);
  ShowParameter();
  return slot;
}

void CVstRackModel::OpenEditor(int slot, const std::string& title)
{
  if (!m_Ui.makeEditor)
    return;
  std::unique_ptr<IVstEditorWindow> window = m_Ui.makeEditor(slot);
  if (!window)
    return;
  // Opened into the hidden window, then sized to what the editor says.
  m_Host.EditOpen(slot, window->NativeParent());
  // Stored before sizing, since SizeEditorWindow looks the window up through GetEditor.
  m_Editors[static_cast<size_t>(slot)] = std::move(window);
  SizeEditorWindow(slot);
  m_Editors[static_cast<size_t>(slot)]->SetTitle(title);
}

// Without a rectangle the size stays 10 by 10. An empty or inverted one reports the error without
// reaching ResizeClient.
void CVstRackModel::SizeEditorWindow(int slot)
{
  IVstEditorWindow* window = GetEditor(slot);
  if (!window)
    return;
  ERect* rect = nullptr;
  int width = 10;
  int height = 10;
  if (m_Host.EditGetRect(slot, &rect) && rect) {
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
  }
  if (width <= 0 || height <= 0 || !window->ResizeClient(width, height))
    Message(vstrack::kSetWindowPosError);
}

// A size of zero or less is ignored here without a message, unlike in SizeEditorWindow.
void CVstRackModel::OnSizeWindow(int slot, int width, int height)
{
  IVstEditorWindow* window = GetEditor(slot);
  if (window && width > 0 && height > 0 && !window->ResizeClient(width, height))
    Message(vstrack::kSetWindowPosError);
}

IVstEditorWindow* CVstRackModel::GetEditor(int slot) const
{
  return slot >= 0 && slot < CVstHost::kSlotCount ? m_Editors[static_cast<size_t>(slot)].get() : nullptr;
}

void CVstRackModel::CloseEditor(int slot)
{
  if (!GetEditor(slot))
    return;
  // The host closes the plug-in's editor while its window still exists; the reset then destroys
  // the window.
  m_Host.EditClose(slot);
  m_Editors[static_cast<size_t>(slot)].reset();
}

void CVstRackModel::CloseEditors()
{
  for (int slot = 0; slot < CVstHost::kSlotCount; ++slot)
    CloseEditor(slot);
}

void CVstRackModel::RemoveSlot(int slot)
{
  if (slot < 0 || slot >= CVstHost::kSlotCount)
    return;
  CloseEditor(slot);
  // Every position naming the slot empties first, so the audio thread
  // stops asking for it, and a later plug-in in the same slot does not
  // show up at an old position; removal then waits only on the plug-in's
  // busy counter.
  for (int p = 0; p < CVstRackChain::kPositions; ++p) {
    if (m_Chain.GetChainSlot(p) == slot)
      m_Chain.SetChainSlot(p, -1);
  }
  m_Host.RemovePlugin(slot);
  // The slot may be used again, so its mute and program go back to their defaults.
  m_Chain.SetMuted(slot, false);
  m_Chain.SetProgram(slot, -1);
}

// Steps on to the next position, so repeated calls clear the chain downwards; at 255 the selection
// stays.
void CVstRackModel::OnRemoveFromChain()
{
  RemoveSlot(GetSelectedSlot());
  if (m_nSelected >= 0 && m_nSelected < CVstRackChain::kPositions - 1)
    ++m_nSelected;
  FillLists();
}

void CVstRackModel::ResetChain()
{
  CloseEditors();
  m_Chain.Reset(m_Host);
  m_PresetRows.clear();
  m_ParameterRows.clear();
  m_nParameter = -1;
}

bool CVstRackModel::AskResetChain()
{
  if (m_Ui.ask && !m_Ui.ask(vstrack::kResetQuestion))
    return false;
  ResetChain();
  return true;
}

// The selection follows the moved plug-in, so the same slot stays selected and the lists need no
// refill.
bool CVstRackModel::Up()
{
  if (m_nSelected <= 0 || !m_Chain.MoveUp(m_nSelected))
    return false;
  --m_nSelected;
  return true;
}

bool CVstRackModel::Down()
{
  if (m_nSelected < 0 || !m_Chain.MoveDown(m_nSelected))
    return false;
  ++m_nSelected;
  return true;
}

void CVstRackModel::Mute()
{
  if (GetSelectedSlot() >= 0)
    m_Chain.ToggleMute(m_nSelected);
}

void CVstRackModel::Solo()
{
  if (m_nSelected >= 0)
    m_Chain.Solo(m_nSelected);
}

void CVstRackModel::ClearMutes()
{
  m_Chain.ClearMutes();
}

// Swaps the two rows rather than inserting: dropping 2 on 5 leaves 3 and 4 alone. The target may
// be empty, the source may not.
bool CVstRackModel::DropChainRow(int from, int to)
{
  if (from < 0 || to < 0 || from >= CVstRackChain::kPositions || to >= CVstRackChain::kPositions ||
      m_Chain.GetChainSlot(from) < 0 || from == to)
    return false;
  const int slot = m_Chain.GetChainSlot(from);
  m_Chain.SetChainSlot(from, m_Chain.GetChainSlot(to));
  m_Chain.SetChainSlot(to, slot);
  return true;
}

void CVstRackModel::View()
{
  const int slot = GetSelectedSlot();
  if (!m_Host.GetEffect(slot))
    return;
  if (IVstEditorWindow* window = GetEditor(slot))
    window->ShowFront();
  else
    Message(vstrack::kNoGui);
}

void CVstRackModel::SelectPreset(int row)
{
  const int slot = GetSelectedSlot();
  if (!m_Host.GetEffect(slot) || row < 0 || row >= m_Host.GetNumPrograms(slot))
    return;
  // The chain gets the number too, since SaveChain writes the chain's own program table.
  m_Chain.SetProgram(slot, row);
  m_Host.SetProgram(slot, row);
}

void CVstRackModel::SelectParameter(int row)
{
  m_nParameter = row >= 0 && row < static_cast<int>(m_ParameterRows.size()) ? row : -1;
}

// The slider runs upside down: 0 gives 1.0, 25 gives 0.75 and 100 gives 0.0.
void CVstRackModel::SetSlider(int position)
{
  const int slot = GetSelectedSlot();
  if (m_nParameter < 0 || !m_Host.GetEffect(slot))
    return;
  m_Host.SetParameter(slot, m_nParameter, 1.0f - static_cast<float>(position) / 100.0f);
}

// No chosen parameter gives a default view, and a chosen one without a plug-in gives nullopt, so
// the caller can tell them apart. The slider drops the fraction that the text keeps: a value of
// 0.625 gives 37 and "37.50".
std::optional<CVstRackModel::ParameterView> CVstRackModel::ShowParameter() const
{
  if (m_nParameter < 0)
    return ParameterView{};
  const int slot = GetSelectedSlot();
  if (!m_Host.GetEffect(slot))
    return std::nullopt;
  const float value = m_Host.GetParameter(slot, m_nParameter);
  ParameterView view;
  view.slider = static_cast<int>((1.0f - value) * 100.0f);
  char text[64];
  std::snprintf(text, sizeof text, "%2.2f", (1.0 - static_cast<double>(value)) * 100.0);
  view.sliderText = text;
  char display[1024] = {};
  char label[1024] = {};
  m_Host.GetParamDisplay(slot, m_nParameter, display, sizeof display);
  m_Host.GetParamLabel(slot, m_nParameter, label, sizeof label);
  view.parameterText = std::string(display) + label;
  return view;
}

bool CVstRackModel::LoadFxp(const std::string& path)
{
  if (m_Host.LoadFxp(GetSelectedSlot(), path) != kVstFileOk) {
    Message(vstrack::kUnableToOpen);
    return false;
  }
  m_nParameter = m_ParameterRows.empty() ? -1 : 0;
  return true;
}

bool CVstRackModel::SaveFxp(const std::string& path)
{
  if (m_Host.SaveFxp(GetSelectedSlot(), path) != kVstFileOk) {
    Message(vstrack::kUnableToSaveFxp);
    return false;
  }
  return true;
}

bool CVstRackModel::LoadFxb(const std::string& path)
{
  const int slot = GetSelectedSlot();
  if (m_Host.LoadFxb(slot, path) != kVstFileOk) {
    Message(vstrack::kUnableToOpen);
    return false;
  }
  FillPresetsByProgram();
  // FillPresetsByProgram has left the last program selected, so the first is chosen again.
  m_Host.SetProgram(slot, 0);
  m_Chain.SetProgram(slot, 0);
  m_nParameter = m_ParameterRows.empty() ? -1 : 0;
  return true;
}

bool CVstRackModel::SaveFxb(const std::string& path)
{
  if (m_Host.SaveFxb(GetSelectedSlot(), path) != kVstFileOk) {
    Message(vstrack::kUnableToSaveFxb);
    return false;
  }
  return true;
}

int CVstRackModel::LoadChain(const std::string& path, const CVstHost::PathApprover& approve)
{
  // The editors go before their plug-ins do.
  CloseEditors();
  const int result = m_Chain.LoadChain(path, m_Host, approve);
  if (result != CVstRackChain::kChainOk)
    Message(CVstRackChain::ChainMessage(result));
  // Runs after a failed load too: a file refused before the reset leaves the old plug-ins loaded,
  // and their editors were closed above.
  for (int slot = 0; slot < CVstHost::kSlotCount; ++slot) {
    const CVstEffect* effect = m_Host.GetEffect(slot);
    // The records have put back each plug-in's program and state.
    if (effect && m_Host.HasEditor(slot))
      OpenEditor(slot, effect->GetPath());
  }
  FillLists();
  return result;
}

int CVstRackModel::SaveChain(const std::string& path)
{
  const int result = m_Chain.SaveChain(path, m_Host);
  if (result != CVstRackChain::kChainOk)
    Message(CVstRackChain::ChainMessage(result));
  return result;
}

/*
 * Turns clicks, slider moves, file choices and mouse drags into calls on the rack model, then
 * redraws the lists from what the model reports. Create must run before the command handlers,
 * since it makes the model and the controls they use; the row and list refreshes that test for a
 * null control do nothing before that. One flag, m_bFilling, marks changes the code itself makes
 * to the lists and the slider, so their signals are not taken for user input. Work from other
 * threads, such as a plug-in's size request or the end of a scan, is queued to the window's own
 * thread. The list file on disk is the source of the plug-in list, and row numbers there double as
 * entry numbers.
 */
#include "vst/VstRackDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "vst/ScanFolderDlg.h"
#include "vst/VstEditorDlg.h"
#include "vst/VstHost.h"
#include "vst/VstListFile.h"

namespace {

// "Name (*.x)|*.x|All Files (*.*)|*.*" as Qt's "Name (*.x);;All Files (*)".
QString QtFilter(const char* filter)
{
  // The text alternates description and pattern. Only the descriptions, at even indices, are kept,
  // because Qt takes the patterns from the parentheses inside them.
  const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
  QStringList names;
  for (int i = 0; i < parts.size(); i += 2) {
    if (!parts[i].isEmpty())
      names << QString(parts[i]).replace(QStringLiteral("*.*"), QStringLiteral("*"));
  }
  return names.join(QStringLiteral(";;"));
}

// Used to remember where a file was picked: "/opt/vst/a.so" gives "/opt/vst", a name without a
// slash gives an empty string.
std::string FolderOf(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

QPushButton* Button(QWidget* parent, const char* text, unsigned id)
{
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  // The id becomes the object name, and findChild later looks buttons up by it, so each id may be
  // used for one control only.
  button->setObjectName(QString::number(id));
  // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
  // them.
  button->setAutoDefault(false);
  return button;
}

} // namespace

CVSTRack::CVSTRack() : QDialog(nullptr)
{
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("VST Rack"));
  setModal(false);
  m_strListPath = platform::JoinPath(platform::GetProgramFolders().strSettings, "quorvane.vst");
}

CVSTRack::~CVSTRack()
{
  // The scan's callback captures this window, so the scan thread has to be finished before any
  // member goes.
  m_Scan.Stop();
  m_Scan.Join();
  // The editors go while their plug-ins are still loaded; the main frame
  // unloads the plug-ins afterwards.
  if (m_pModel)
    m_pModel->CloseEditors();
  // The handler captures this window and would be left dangling in the host, which outlives this
  // call. It is set only in Create, hence the test for a model.
  if (m_pHost && m_pModel)
    m_pHost->SetSizeWindowHandler(nullptr);
}

bool CVSTRack::CheckChain()
{
  if (m_Chain.CheckChain())
    return true;
  AfxMessageBox(QString::fromUtf8(vstrack::kRackEmpty), MB_OK, QString(), this);
  return false;
}

// Calling it again after success is harmless and returns true. Without a host nothing is built, so
// a later call can still succeed once SetHost has been called.
bool CVSTRack::Create()
{
  if (m_pModel)
    return true;
  if (!m_pHost)
    return false;
  CVstRackModel::Ui ui;
  // The model has no dialogs of its own; these three callbacks are its way to show a text, ask a
  // question and obtain an editor window.
  ui.message = [this](const std::string& text) {
    AfxMessageBox(QString::fromStdString(text), MB_OK, QString(), this);
  };
  ui.ask = [this](const std::string& question) {
    // The reset question is recognised by comparing its text, and gets OK and Cancel; other
    // questions get Yes and No. The accepting answer has to be matched to the button set, or an OK
    // would count as a refusal.
    const bool reset = question == vstrack::kResetQuestion;
    const int answer = AfxMessageBox(QString::fromStdString(question),
                                     (reset ? MB_OKCANCEL : MB_YESNO) | MB_ICONQUESTION, QString(), this);
    return answer == (reset ? IDOK : IDYES);
  };
  // A null result tells the model that no editor window can be had here.
  ui.makeEditor = [](int) -> std::unique_ptr<IVstEditorWindow> {
    if (!CVstEditorDlg::CanHostEditors())
      return nullptr;
    auto dialog = std::make_unique<CVstEditorDlg>();
    dialog->setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_MediaVolume));
    return dialog;
  };
  m_pModel = std::make_unique<CVstRackModel>(m_Chain, *m_pHost, std::move(ui));
  // An editor's size request arrives on the plug-in's thread.
  m_pHost->SetSizeWindowHandler([this](int slot, int width, int height) {
    // Queued, so the window is resized on the UI thread and the plug-in's thread does not wait for
    // it. Qt drops the queued call if the rack is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, slot, width, height] { m_pModel->OnSizeWindow(slot, width, height); },
        Qt::QueuedConnection);
  });
  // The order matters: the model exists already, the controls come next, and only then can the
  // rows be filled from the model.
  BuildControls();
  UpdateChainRows();
  FillPluginList();
  RefreshLists();
  return true;
}

// Called once, from Create. The controls have this window as parent, which deletes them, so the
// raw pointers kept here own nothing.
void CVSTRack::BuildControls()
{
  m_pPlugins = new QTreeWidget(this);
  m_pPlugins->setObjectName(QString::number(kPluginListId));
  m_pPlugins->setHeaderLabels({"Name", "Vendor", "Product", "Input", "Output", "Path"});
  // Six widths for the six headers; FillPluginList fills the same six columns, so a new column has
  // to be added in all three places.
  const int pluginWidths[] = {180, 80, 80, 20, 20, 220};
  for (int i = 0; i < 6; ++i)
    m_pPlugins->setColumnWidth(i, pluginWidths[i]);
  m_pChainList = new QTreeWidget(this);
  m_pChainList->setObjectName(QString::number(kChainListId));
  m_pChainList->setHeaderLabels({"Position", "Name"});
  m_pChainList->setColumnWidth(0, 50);
  m_pChainList->setColumnWidth(1, 190);
  for (QTreeWidget* list : {m_pPlugins, m_pChainList}) {
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsMovable(true);
    list->setAlternatingRowColors(true);
    // Mouse events of a tree widget arrive at its viewport, not at the widget itself, so
    // eventFilter has to watch the viewport.
    list->viewport()->installEventFilter(this);
  }
  // There is one row per chain position from the start, also for empty ones, so a row's index is
  // its position and rows are only ever retexted.
  for (int p = 0; p < CVstRackChain::kPositions; ++p) {
    auto* item = new QTreeWidgetItem(m_pChainList);
    item->setText(0, QString::fromStdString(CVstRackChain::RowPosition(p)));
    item->setText(1, QString::fromUtf8(vstrack::kEmptyRow));
  }
  connect(m_pChainList, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { SelectPosition(m_pChainList->indexOfTopLevelItem(item)); });
  connect(m_pChainList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    SelectPosition(m_pChainList->indexOfTopLevelItem(item));
    OnView();
  });

  m_pSlider = new QSlider(Qt::Vertical, this);
  m_pSlider->setObjectName(QString::number(kSliderId));
  m_pSlider->setRange(0, 100);
  // Position 0 is at the top, as the parameter's value 1.0 is.
  m_pSlider->setInvertedAppearance(true);
  // Connected after the range is set, so building the slider sends nothing to the model.
  connect(m_pSlider, &QSlider::valueChanged, this, &CVSTRack::OnSliderMoved);
  m_pSliderText = new QLineEdit(this);
  m_pSliderText->setObjectName(QString::number(kSliderTextId));
  m_pSliderText->setReadOnly(true);
  m_pParamText = new QLineEdit(this);
  m_pParamText->setObjectName(QString::number(kParamTextId));
  m_pParamText->setReadOnly(true);
  m_pPresets = new QListWidget(this);
  m_pPresets->setObjectName(QString::number(kPresetListId));
  m_pParams = new QListWidget(this);
  m_pParams->setObjectName(QString::number(kParamListId));
  connect(m_pPresets, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list reports row -1, which is no choice of the user.
    if (m_bFilling || row < 0)
      return;
    m_pModel->SelectPreset(row);
    ShowParameter();
  });
  connect(m_pParams, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_bFilling)
      return;
    m_pModel->SelectParameter(row);
    ShowParameter();
  });
  m_pScanText = new QLabel(this);
  m_pScanText->setObjectName(QString::number(kScanTextId));

  struct Command {
    const char* text;
    unsigned id;
    void (CVSTRack::*handler)();
  };
  // The layout below picks buttons by their index in this table: 0 to 16 go beside the chain, 17
  // to 20 under the plug-in list. Inserting a command shifts these numbers, and both loops must
  // follow.
  const Command commands[] = {
      {"Load VST", kLoadVstId, &CVSTRack::OnLoadVst},
      {"Add to chain    (or drag and drop)", kAddToChainId, &CVSTRack::OnAddToChain},
      {"Suppr", kRemoveId, &CVSTRack::OnRemoveFromChain},
      {"X", kArrowRemoveId, &CVSTRack::OnRemoveFromChain},
      {"View", kViewId, &CVSTRack::OnView},
      {"Up", kUpId, &CVSTRack::OnUp},
      {"Dn", kDownId, &CVSTRack::OnDown},
      {"M", kMuteId, &CVSTRack::OnMute},
      {"S", kSoloId, &CVSTRack::OnSolo},
      {"R", kClearMutesId, &CVSTRack::OnClearMutes},
      {"Reset chain", kResetChainId, &CVSTRack::OnResetChain},
      {"Load FXP", kLoadFxpId, &CVSTRack::OnLoadFxp},
      {"Save FXP", kSaveFxpId, &CVSTRack::OnSaveFxp},
      {"Load FXB", kLoadFxbId, &CVSTRack::OnLoadFxb},
      {"Save FXB", kSaveFxbId, &CVSTRack::OnSaveFxb},
      {"Load chain", kLoadChainId, &CVSTRack::OnLoadChain},
      {"Save chain", kSaveChainId, &CVSTRack::OnSaveChain},
      {"Scan", kScanId, &CVSTRack::OnScan},
      {"Stop", kStopId, &CVSTRack::OnStop},
      {"Add", kListAddId, &CVSTRack::OnListAdd},
      {"Suppr", kListRemoveId, &CVSTRack::OnListRemove},
  };
  std::vector<QPushButton*> buttons;
  for (const Command& c : commands) {
    QPushButton* button = Button(this, c.text, c.id);
    connect(button, &QPushButton::clicked, this, c.handler);
    buttons.push_back(button);
  }
  // The arrows show pictures in place of their texts.
  auto picture = [&](unsigned id, QStyle::StandardPixmap pixmap) {
    auto* button = findChild<QPushButton*>(QString::number(id));
    button->setIcon(style()->standardIcon(pixmap));
    // The tool tip takes the text before it is cleared, so the button can still be read.
    button->setToolTip(button->text());
    button->setText(QString());
  };
  picture(kUpId, QStyle::SP_ArrowUp);
  picture(kDownId, QStyle::SP_ArrowDown);
  picture(kArrowRemoveId, QStyle::SP_DialogDiscardButton);

  auto* grid = new QGridLayout(this);
  auto* listButtons = new QHBoxLayout;
  // Scan, Stop, Add and the list's own "Suppr", the last four entries of the table.
  for (size_t i = 17; i < 21; ++i)
    listButtons->addWidget(buttons[i]);
  listButtons->addWidget(m_pScanText, 1);
  grid->addWidget(m_pPlugins, 0, 0, 1, 4);
  grid->addLayout(listButtons, 1, 0, 1, 4);
  auto* chainButtons = new QVBoxLayout;
  for (size_t i = 0; i < 17; ++i)
    chainButtons->addWidget(buttons[i]);
  chainButtons->addStretch();
  grid->addWidget(m_pChainList, 2, 0);
  grid->addLayout(chainButtons, 2, 1);
  auto* presets = new QVBoxLayout;
  presets->addWidget(new QLabel(QStringLiteral("VST preset:"), this));
  presets->addWidget(m_pPresets);
  presets->addWidget(new QLabel(QStringLiteral("VST parameter:"), this));
  presets->addWidget(m_pParams);
  presets->addWidget(m_pParamText);
  grid->addLayout(presets, 2, 2);
  auto* slider = new QVBoxLayout;
  slider->addWidget(m_pSlider, 1);
  slider->addWidget(m_pSliderText);
  grid->addLayout(slider, 2, 3);

  // Created stopped. OnScan starts it and OnScanFinished stops it; each tick asks the scan job for
  // the text to show.
  m_pScanTimer = new QTimer(this);
  m_pScanTimer->setObjectName(QString::number(vstrack::kScanTimerId));
  m_pScanTimer->setInterval(vstrack::kScanTimerMs);
  connect(m_pScanTimer, &QTimer::timeout, this,
          [this] { m_pScanText->setText(QString::fromStdString(m_Scan.TickText())); });
  // Comes last because it finds the buttons by name, and findChild returns null for a button not
  // yet made.
  UpdateScanButtons();
}

void CVSTRack::closeEvent(QCloseEvent* event)
{
  // An accepted close would let Qt go on with closing; ignoring it and hiding keeps the controls
  // and their contents for the next time the rack is shown.
  event->ignore();
  hide();
}

// Positions outside the chain are ignored, so callers may pass -1 from a drop over no row, or the
// neighbour of an end row, without checking.
void CVSTRack::UpdateChainRow(int position)
{
  if (!m_pChainList || position < 0 || position >= CVstRackChain::kPositions)
    return;
  m_pChainList->topLevelItem(position)->setText(1, QString::fromStdString(m_pModel->RowName(position)));
}

void CVSTRack::UpdateChainRows()
{
  for (int p = 0; p < CVstRackChain::kPositions; ++p)
    UpdateChainRow(p);
}

// Moves only the highlight. setCurrentItem does not emit itemClicked, so the model's selection is
// not touched and no loop arises.
void CVSTRack::SelectChainRow(int position)
{
  if (position < 0 || position >= CVstRackChain::kPositions)
    return;
  QTreeWidgetItem* item = m_pChainList->topLevelItem(position);
  m_pChainList->setCurrentItem(item);
  m_pChainList->scrollToItem(item);
}

// Rebuilds presets and parameters for the model's selected position. Called whenever the selection
// or the plug-in behind it may have changed.
void CVSTRack::RefreshLists()
{
  // clear, addItem and setCurrentRow can all emit currentRowChanged. Without the flag, emptying
  // the parameter list would send row -1 to the model and lose the selection that is restored
  // further down.
  m_bFilling = true;
  m_pPresets->clear();
  for (const std::string& row : m_pModel->PresetRows())
    m_pPresets->addItem(QString::fromStdString(row));
  m_pParams->clear();
  for (const std::string& row : m_pModel->ParameterRows())
    m_pParams->addItem(QString::fromStdString(row));
  m_pPresets->setCurrentRow(m_pModel->GetSelectedPreset());
  m_pParams->setCurrentRow(m_pModel->GetSelectedParameter());
  // Cleared before ShowParameter, which sets and clears the same flag itself. It is a plain bool,
  // not a counter, so fills must not be nested.
  m_bFilling = false;
  SelectChainRow(m_pModel->GetSelected());
  ShowParameter();
}

void CVSTRack::ShowParameter()
{
  const auto view = m_pModel->ShowParameter();
  // With nothing to show, the slider and both texts keep what they had.
  if (!view)
    return;
  m_bFilling = true;
  // Setting the value emits valueChanged; the flag keeps OnSliderMoved from writing this rounded
  // position back to the plug-in's parameter.
  m_pSlider->setValue(view->slider);
  m_bFilling = false;
  m_pSliderText->setText(QString::fromStdString(view->sliderText));
  m_pParamText->setText(QString::fromStdString(view->parameterText));
}

void CVSTRack::SelectPosition(int position)
{
  m_pModel->Select(position);
  RefreshLists();
}

void CVSTRack::OnSliderMoved(int position)
{
  if (m_bFilling)
    return;
  // The model takes the position, and ShowParameter then reads back what it made of it, so the
  // texts show the model's state and not the raw slider.
  m_pModel->SetSlider(position);
  ShowParameter();
}

// Returns an empty string when the user cancels, which callers take as "do nothing". A null
// extension sets no default suffix, as for plug-in files.
std::string CVSTRack::AskOpenFile(const char* title, const char* filter, const std::string& folder,
                                  const char* extension)
{
  QFileDialog dialog(this, QString::fromUtf8(title), QString::fromStdString(folder), QtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (extension)
    dialog.setDefaultSuffix(QString::fromUtf8(extension + 1));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().front().toStdString();
}

std::string CVSTRack::AskSaveFile(const char* title, const char* filter, const std::string& folder,
                                  const char* extension)
{
  QFileDialog dialog(this, QString::fromUtf8(title), QString::fromStdString(folder), QtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The suffix is passed from its second character, so ".fxp" becomes "fxp". Unlike in
  // AskOpenFile, the extension must not be null here.
  dialog.setDefaultSuffix(QString::fromUtf8(extension + 1));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().front().toStdString();
}

void CVSTRack::OnLoadVst()
{
  const std::string path =
      AskOpenFile("Load VST", vstrack::kPluginFilter, PluginDialogFolder(m_strPluginFolder), nullptr);
  if (path.empty())
    return;
  // Remembered before the probe, so the next dialog starts in this folder even if the file is
  // refused.
  m_strPluginFolder = FolderOf(path);
  // A library nobody has vetted is opened in a child first.
  if (!ProbeBeforeLoad(m_strListPath, path)) {
    char text[1200];
    // snprintf bounds the text to the buffer, so a very long path is cut in the message, not
    // written past the end.
    std::snprintf(text, sizeof text, vstrack::kUnableToLoad, path.c_str());
    AfxMessageBox(QString::fromUtf8(text), MB_OK, QString(), this);
    return;
  }
  // The rows and lists are refreshed without looking at the outcome, so they show the chain as it
  // is, whether the load worked or not.
  m_pModel->LoadPluginToChain(path, m_pModel->GetSelected());
  UpdateChainRows();
  RefreshLists();
}

void CVSTRack::OnAddToChain()
{
  QTreeWidgetItem* item = m_pPlugins->currentItem();
  if (!item) {
    AfxMessageBox(QString::fromUtf8(vstrack::kListEmpty), MB_OK, QString(), this);
    return;
  }
  // The button acts as a drop of the current list entry on the selected chain position.
  DropListEntry(m_pPlugins->indexOfTopLevelItem(item), m_pModel->GetSelected());
}

void CVSTRack::DropListEntry(int index, int row)
{
  QTreeWidgetItem* item = m_pPlugins->topLevelItem(index);
  if (!item)
    return;
  // Column 5 is the path, as FillPluginList stores it. Row -1 is handed on as it is; the model
  // decides what it means.
  m_pModel->LoadPluginToChain(item->text(5).toStdString(), row);
  UpdateChainRows();
  RefreshLists();
}

void CVSTRack::DropChainRow(int from, int row)
{
  // Only the two rows involved are redrawn, and only if the model made the change.
  if (m_pModel->DropChainRow(from, row)) {
    UpdateChainRow(from);
    UpdateChainRow(row);
  }
}

void CVSTRack::OnRemoveFromChain()
{
  m_pModel->OnRemoveFromChain();
  UpdateChainRows();
  RefreshLists();
}

void CVSTRack::OnView()
{
  m_pModel->View();
}

void CVSTRack::OnUp()
{
  // Read before Up, which may change the selection. Moving up from position 3 redraws rows 3 and 2
  // and highlights row 2.
  const int position = m_pModel->GetSelected();
  if (m_pModel->Up()) {
    UpdateChainRow(position);
    UpdateChainRow(position - 1);
    SelectChainRow(position - 1);
  }
}

void CVSTRack::OnDown()
{
  // The mirror of OnUp: from position 3, rows 3 and 4 are redrawn and row 4 is highlighted.
  const int position = m_pModel->GetSelected();
  if (m_pModel->Down()) {
    UpdateChainRow(position);
    UpdateChainRow(position + 1);
    SelectChainRow(position + 1);
  }
}

void CVSTRack::OnMute()
{
  m_pModel->Mute();
  UpdateChainRows();
}

void CVSTRack::OnSolo()
{
  m_pModel->Solo();
  UpdateChainRows();
}

void CVSTRack::OnClearMutes()
{
  m_pModel->ClearMutes();
  UpdateChainRows();
}

void CVSTRack::OnResetChain()
{
  // Nothing is redrawn if the model returns false, for instance after Cancel.
  if (m_pModel->AskResetChain()) {
    UpdateChainRows();
    RefreshLists();
  }
}

void CVSTRack::OnLoadFxp()
{
  const std::string path = AskOpenFile("Load FXP", vstrack::kOpenPresetFilter, m_strPluginFolder, ".fxp");
  // A preset may change the values shown, so the lists are rebuilt after a successful load; a
  // cancelled dialog never reaches the model.
  if (!path.empty() && m_pModel->LoadFxp(path))
    RefreshLists();
}

void CVSTRack::OnSaveFxp()
{
  const std::string path = AskSaveFile("Save FXP", vstrack::kSavePresetFilter, m_strPluginFolder, ".fxp");
  if (!path.empty())
    m_pModel->SaveFxp(path);
}

void CVSTRack::OnLoadFxb()
{
  const std::string path = AskOpenFile("Load FXB", vstrack::kOpenBankFilter, m_strPluginFolder, ".fxb");
  // A bank can bring other preset names as well, so both lists are read again from the model.
  if (!path.empty() && m_pModel->LoadFxb(path))
    RefreshLists();
}

void CVSTRack::OnSaveFxb()
{
  const std::string path = AskSaveFile("Save FXB", vstrack::kSaveBankFilter, m_strPluginFolder, ".fxb");
  if (!path.empty())
    m_pModel->SaveFxb(path);
}

void CVSTRack::OnLoadChain()
{
  const std::string filter = std::string(vstrack::kChainFilter) + "|*.sor|All Files (*.*)|*.*";
  const std::string path =
      AskOpenFile("Load chain", filter.c_str(), m_strChainFolder, vstrack::kChainExtension);
  if (path.empty())
    return;
  // A chain file names plug-ins to load, so the model gets this approver, which can put a yes or
  // no question to the user. Only Yes approves.
  const auto approve =
      MakeChainApprover(m_strListPath, m_strPluginFolder, [this](const std::string& question) {
        return AfxMessageBox(QString::fromStdString(question), MB_YESNO | MB_ICONQUESTION, QString(), this) ==
               IDYES;
      });
  m_pModel->LoadChain(path, approve);
  // Done whatever LoadChain did, since a load that ends early may still have changed part of the
  // chain.
  UpdateChainRows();
  RefreshLists();
}

void CVSTRack::OnSaveChain()
{
  const std::string filter = std::string(vstrack::kChainFilter) + "|*.sor|All Files (*.*)|*.*";
  const std::string path =
      AskSaveFile("Save chain", filter.c_str(), m_strChainFolder, vstrack::kChainExtension);
  if (!path.empty())
    m_pModel->SaveChain(path);
}

// Rebuilds every row, so the current selection is lost. One item is added per row of the file and
// in its order, and OnListRemove relies on this when it passes an item's index as the entry
// number.
void CVSTRack::FillPluginList()
{
  if (!m_pPlugins)
    return;
  m_pPlugins->clear();
  for (const VstListRow& row : CVstListFile(m_strListPath).GetRows()) {
    auto* item = new QTreeWidgetItem(m_pPlugins);
    // Same order as the header labels; DropListEntry reads the path back from the last one.
    const std::string* texts[] = {&row.name, &row.vendor, &row.product, &row.inputs, &row.outputs, &row.path};
    for (int i = 0; i < 6; ++i)
      item->setText(i, QString::fromStdString(*texts[i]));
  }
}

void CVSTRack::UpdateScanButtons()
{
  // The list file has one writer: nothing else changes it while a scan runs.
  const bool scanning = m_Scan.IsScanning();
  for (unsigned id : {kScanId, kListAddId, kListRemoveId})
    findChild<QPushButton*>(QString::number(id))->setEnabled(!scanning);
  findChild<QPushButton*>(QString::number(kStopId))->setEnabled(scanning);
}

void CVSTRack::OnScan()
{
  // The button is disabled during a scan, but the handler is public and can be called directly, so
  // the test is repeated here.
  if (m_Scan.IsScanning())
    return;
  const std::string profile = platform::JoinPath(platform::GetProgramFolders().strSettings, "quorvane.ini");
  VstScanOptions options = ReadScanOptions(profile);
  CScanFolderDlg dialog(this);
  dialog.m_bSubdir = options.bSubdir;
  dialog.m_bVSTi = options.bVSTi;
  dialog.m_bAdd = options.bAdd;
  dialog.m_strFolder = m_strPluginFolder;
  // Cancel leaves both the stored options and the folder as they were.
  if (dialog.DoModal() != IDOK)
    return;
  m_strPluginFolder = dialog.m_strFolder;
  // The three values are given by position, so their order has to match the members of
  // VstScanOptions.
  options = {dialog.m_bSubdir, dialog.m_bVSTi, dialog.m_bAdd};
  WriteScanOptions(profile, options);
  const std::string folder = PluginDialogFolder(m_strPluginFolder);
  const bool started =
      m_Scan.Start(options, folder, m_strListPath, [this](int count, const std::string& text) {
        const QString shown = QString::fromStdString(text);
        // The callback only queues the work, since widgets may be touched on the UI thread alone.
        // The text is converted first and copied into the call.
        QMetaObject::invokeMethod(
            this, [this, count, shown] { OnScanFinished(count, shown); }, Qt::QueuedConnection);
      });
  if (started)
    m_pScanTimer->start();
  // Run also when the start failed, so the buttons follow the job's real state.
  UpdateScanButtons();
}

void CVSTRack::OnScanFinished(int, const QString& text)
{
  // The queued call can arrive while the scan thread is still ending. Waiting for it first means
  // that the list file is read and the buttons are set after the thread is done.
  m_Scan.Join();
  FillPluginList();
  UpdateScanButtons();
  m_pScanText->setText(text);
  AfxMessageBox(text, MB_OK, QString(), this);
  m_pScanTimer->stop();
  // The timer still ticks while the message box is open and can overwrite the result, so the text
  // is set once more after the timer has stopped.
  m_pScanText->setText(text);
}

void CVSTRack::OnStop()
{
  // Only requests the stop and does not wait, so the window stays responsive. The buttons change
  // later, in OnScanFinished.
  m_Scan.Stop();
}

void CVSTRack::OnListAdd()
{
  if (m_Scan.IsScanning())
    return;
  const std::string path =
      AskOpenFile("Add", vstrack::kPluginFilter, PluginDialogFolder(m_strPluginFolder), nullptr);
  if (path.empty())
    return;
  std::string message;
  AddFileToList(m_strListPath, path, message);
  // Read again from the file in every case, so the rows match it whether or not the entry was
  // added.
  FillPluginList();
  if (!message.empty())
    AfxMessageBox(QString::fromStdString(message), MB_OK, QString(), this);
}

void CVSTRack::OnListRemove()
{
  if (m_Scan.IsScanning())
    return;
  QTreeWidgetItem* item = m_pPlugins->currentItem();
  std::string message;
  // Without a current row the index is -1, and RemoveFromList supplies any message to show.
  RemoveFromList(m_strListPath, item ? m_pPlugins->indexOfTopLevelItem(item) : -1, message);
  FillPluginList();
  if (!message.empty())
    AfxMessageBox(QString::fromStdString(message), MB_OK, QString(), this);
}

// Drags are done by hand here: a press records the row, a move past the threshold starts the drag,
// and a release drops it. Qt keeps sending the moves to the viewport where the button went down,
// even over the other list, so the target is found from global coordinates.
bool CVSTRack::eventFilter(QObject* watched, QEvent* event)
{
  const bool fromList = m_pPlugins && watched == m_pPlugins->viewport();
  const bool fromChain = m_pChainList && watched == m_pChainList->viewport();
  if (!fromList && !fromChain)
    return QDialog::eventFilter(watched, event);
  auto rowUnder = [this](const QPoint& global) {
    // Three kinds of answer: a row index, -1 for the empty space below the rows, and -2 for a
    // point outside the list. A drop at -1 still counts, one at -2 is abandoned.
    const QPoint local = m_pChainList->viewport()->mapFromGlobal(global);
    if (!m_pChainList->viewport()->rect().contains(local))
      return -2; // outside the chain list
    QTreeWidgetItem* item = m_pChainList->itemAt(local);
    return item ? m_pChainList->indexOfTopLevelItem(item) : -1;
  };
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    m_DragStart = mouse->position().toPoint();
    QTreeWidget* list = fromList ? m_pPlugins : m_pChainList;
    QTreeWidgetItem* item = list->itemAt(m_DragStart);
    // A press on empty space stores -1, which keeps later moves from starting a drag. The event
    // goes on to the tree, so normal selection still works.
    m_nDragIndex = item ? list->indexOfTopLevelItem(item) : -1;
    break;
  }
  case QEvent::MouseMove: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!(mouse->buttons() & Qt::LeftButton) || m_nDragIndex < 0)
      break;
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 5 down
    // gives 11 and starts the drag. Smaller moves stay plain clicks.
    if (!m_bDragList && !m_bDragChain &&
        (mouse->position().toPoint() - m_DragStart).manhattanLength() >= QApplication::startDragDistance()) {
      // A chain row drags only when it holds a plug-in.
      if (fromList)
        m_bDragList = true;
      else if (m_Chain.GetChainSlot(m_nDragIndex) >= 0)
        m_bDragChain = true;
      // Set once per drag, as the outer test fails from then on. Override cursors form a stack, so
      // each one needs exactly one restore, done on release.
      if (m_bDragList || m_bDragChain)
        QApplication::setOverrideCursor(Qt::DragMoveCursor);
    }
    if (m_bDragList || m_bDragChain) {
      const int row = rowUnder(mouse->globalPosition().toPoint());
      if (row >= 0)
        m_pChainList->setCurrentItem(m_pChainList->topLevelItem(row));
      // Swallowed, so the tree does not change its own selection while something is dragged.
      return true;
    }
    break;
  }
  case QEvent::MouseButtonRelease: {
    if (!m_bDragList && !m_bDragChain)
      break;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QApplication::restoreOverrideCursor();
    const int row = rowUnder(mouse->globalPosition().toPoint());
    // The drag state is copied and cleared before the drop, because a drop can open a message box
    // whose event loop delivers further mouse events here.
    const int index = m_nDragIndex;
    const bool list = m_bDragList;
    m_bDragList = m_bDragChain = false;
    m_nDragIndex = -1;
    if (row != -2) {
      if (list)
        DropListEntry(index, row);
      else
        DropChainRow(index, row);
    }
    return true;
  }
  default:
    break;
  }
  return QDialog::eventFilter(watched, event);
}

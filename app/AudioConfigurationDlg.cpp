/*
 * Lets the user choose devices, block sizes and sample rates, and keeps the device lists current
 * while the dialog is open. OnInitDialog fills the controls from the members, connects the
 * handlers and starts a timer, whose ticks list the devices again until done stops it. The
 * handlers write a choice to its member at once, not at OK, so a caller that honours Cancel has to
 * disregard the members then. CheckInputRate works apart from the dialog and settles the rate to
 * record with on a given device.
 */
#include "app/AudioConfigurationDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <array>

#include "engine/WaveOut.h"
#include "platform/PcmInput.h"

namespace {

constexpr std::array<int, 12> kBlocks = {96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 4096, 8192};
// The output offers the first 11 sizes, up to 4096; 8192 is left to the input.
constexpr int kOutputBlocks = 11;
constexpr std::array<int, 12> kRates = {8000,  11025, 16000, 22050, 24000,  32000,
                                        44100, 48000, 88200, 96000, 176400, 192000};
constexpr int kFallbackRate = 44100;

// The number is stored as item data beside its text, which is what SelectValue searches and the
// handlers read.
void FillCombo(QComboBox* combo, const int* values, int count)
{
  for (int i = 0; i < count; ++i)
    combo->addItem(QString::number(values[i]), values[i]);
}

// Selects the item of value; fallback (or none when fallback < 0) otherwise.
// Returns the value now shown, or value when none is.
int SelectValue(QComboBox* combo, int value, int fallback)
{
  int index = combo->findData(value);
  if (index < 0 && fallback >= 0)
    index = combo->findData(fallback);
  // An index of -1 is valid here and leaves the combo box with no current item.
  combo->setCurrentIndex(index);
  return index < 0 ? value : combo->itemData(index).toInt();
}

// row is passed by value on purpose of safety in order: the list's signals may change the member
// it came from while the list is rebuilt. A row past the end selects nothing.
void FillList(QListWidget* list, const std::vector<std::string>& names, int row)
{
  list->clear();
  for (const std::string& name : names)
    list->addItem(QString::fromStdString(name));
  list->setCurrentRow(row);
}

std::vector<std::string> SystemOutputs()
{
  CWaveOut waveOut;
  std::vector<std::string> names;
  const int count = waveOut.GetDeviceCount();
  for (int i = 0; i < count; ++i)
    names.emplace_back(waveOut.QueryDeviceName(i));
  return names;
}

std::vector<std::string> SystemInputs()
{
  std::vector<std::string> names;
  for (const platform::PcmDeviceName& device : platform::ListPcmInputs(CAudioDriver::kMaxDevices))
    names.push_back(device.strDescription);
  return names;
}

} // namespace

// m_OutputDevices and m_InputDevices hold functions, not lists. They start as the system's
// enumerations and are called anew at each refresh.
CAudioConfigurationDlg::CAudioConfigurationDlg(QWidget* parent)
    : CDialog(parent), m_OutputDevices(SystemOutputs), m_InputDevices(SystemInputs),
      m_pOutputList(new QListWidget(this)), m_pInputList(new QListWidget(this)),
      m_pOutputBlock(new QComboBox(this)), m_pOutputRate(new QComboBox(this)), m_pInputBlock(new QComboBox(this)),
      m_pInputRate(new QComboBox(this)), m_pAsio(new QCheckBox(QStringLiteral("ASIO Driver"), this)),
      m_pResampling(new QCheckBox(QStringLiteral("Real time resampling"), this))
{
  setWindowTitle(QStringLiteral("Audio configuration"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pOutputList, kOutputListId);
  SetControlId(m_pInputList, kInputListId);
  SetControlId(m_pOutputBlock, kOutputBlockId);
  SetControlId(m_pOutputRate, kOutputRateId);
  SetControlId(m_pInputBlock, kInputBlockId);
  SetControlId(m_pInputRate, kInputRateId);
  SetControlId(m_pAsio, kAsioId);
  SetControlId(m_pResampling, kResamplingId);

  auto* out = new QGroupBox(QStringLiteral("Audio out"), this);
  auto* outLayout = new QFormLayout(out);
  outLayout->addRow(m_pOutputList);
  outLayout->addRow(QStringLiteral("Buffer size (sample)"), m_pOutputBlock);
  outLayout->addRow(QStringLiteral("Sample rate"), m_pOutputRate);
  outLayout->addRow(m_pAsio);
  outLayout->addRow(m_pResampling);
  auto* in = new QGroupBox(QStringLiteral("Audio in"), this);
  auto* inLayout = new QFormLayout(in);
  inLayout->addRow(m_pInputList);
  inLayout->addRow(QStringLiteral("Buffer size (sample)"), m_pInputBlock);
  inLayout->addRow(QStringLiteral("Sample rate"), m_pInputRate);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(out);
  layout->addWidget(in);
  layout->addWidget(buttons);
}

CAudioConfigurationDlg::~CAudioConfigurationDlg() = default;

// Refuses a null or empty name, an unknown list and a name beyond kMaxNames. The count kept beside
// each vector is set from its size, so the two agree after each successful call.
bool CAudioConfigurationDlg::AddDeviceName(int list, const char* name)
{
  if (!name || !*name)
    return false;
  std::vector<std::string>* names = list == kWaveOutList ? &m_WaveOutNames : list == kAsioList ? &m_AsioNames : nullptr;
  if (!names || names->size() >= static_cast<size_t>(kMaxNames))
    return false;
  names->emplace_back(name);
  (list == kWaveOutList ? m_nOutputNameCount : m_nAsioNameCount) = static_cast<int>(names->size());
  return true;
}

void CAudioConfigurationDlg::FillOutputList()
{
  if (m_bAsio)
    FillList(m_pOutputList, m_AsioNames, m_nOutputDevice);
  else {
    // RefreshOutputDevices compares only the number of rows. Without the clear, two ASIO names
    // would stay on show when the system also has two outputs.
    m_pOutputList->clear();
    RefreshOutputDevices();
  }
}

void CAudioConfigurationDlg::OnInitDialog()
{
  FillOutputList();
  m_pOutputList->setCurrentRow(m_nOutputDevice);
  FillCombo(m_pOutputBlock, kBlocks.data(), kOutputBlocks);
  // The result is stored back so that the member matches what is shown: a saved output block of
  // 8192 is not among the output's sizes, so 2048 is selected and kept.
  m_nOutputBlock = SelectValue(m_pOutputBlock, m_nOutputBlock, 2048);
  FillCombo(m_pOutputRate, kRates.data(), static_cast<int>(kRates.size()));
  // No fallback for a rate: one that is not in the list leaves the box without a selection and the
  // member as it was.
  SelectValue(m_pOutputRate, m_nOutputRate, -1);
  FillCombo(m_pInputBlock, kBlocks.data(), static_cast<int>(kBlocks.size()));
  m_nInputBlock = SelectValue(m_pInputBlock, m_nInputBlock, 8192);
  FillCombo(m_pInputRate, kRates.data(), static_cast<int>(kRates.size()));
  SelectValue(m_pInputRate, m_nInputRate, -1);
  m_pResampling->setChecked(m_bRealTimeResampling);
  m_pAsio->setChecked(m_bAsio);

  // Row -1 means that nothing is selected, as can happen while a list is emptied or when a device
  // is gone; the member then keeps the last real choice.
  connect(m_pOutputList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0)
      m_nOutputDevice = row;
  });
  connect(m_pInputList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0)
      m_nInputDevice = row;
  });
  auto follow = [this](QComboBox* combo, int* value) {
    // activated comes from the user's choice and not from setCurrentIndex. The inner lambda copies
    // both pointers because the parameters of follow are gone by the time it runs.
    connect(combo, &QComboBox::activated, this, [combo, value](int index) {
      if (index >= 0)
        *value = combo->itemData(index).toInt();
    });
  };
  follow(m_pOutputBlock, &m_nOutputBlock);
  follow(m_pOutputRate, &m_nOutputRate);
  follow(m_pInputBlock, &m_nInputBlock);
  follow(m_pInputRate, &m_nInputRate);
  connect(m_pResampling, &QCheckBox::clicked, this, [this](bool checked) { m_bRealTimeResampling = checked; });
  connect(m_pAsio, &QCheckBox::clicked, this, [this](bool checked) {
    m_bAsio = checked;
    // A row of one list means nothing in the other, so the choice goes back to the first. This
    // comes before FillOutputList, which selects the row from this member.
    m_nOutputDevice = 0;
    m_pOutputList->clear();
    FillOutputList();
    m_pOutputList->setCurrentRow(0);
  });

  // Starts from zero rows, so that the refresh fills the list as soon as there is at least one
  // device.
  m_pInputList->clear();
  RefreshInputDevices();
  m_nTimer = startTimer(kTimerMs);
}

// Events of all timers of this object arrive here; those of other timers belong to the base class.
void CAudioConfigurationDlg::timerEvent(QTimerEvent* event)
{
  if (event->timerId() == m_nTimer)
    OnTimerTick();
  else
    CDialog::timerEvent(event);
}

// accept and reject of a QDialog both end in done, so the timer stops whichever way the dialog
// closes. Setting the id to 0 keeps a second call from killing it again.
void CAudioConfigurationDlg::done(int result)
{
  if (m_nTimer) {
    killTimer(m_nTimer);
    m_nTimer = 0;
  }
  CDialog::done(result);
}

void CAudioConfigurationDlg::OnTimerTick()
{
  RefreshInputDevices();
  // With ASIO on, the output list shows m_AsioNames; a refresh would replace them by the system's
  // outputs whenever the counts differ.
  if (!m_bAsio)
    RefreshOutputDevices();
}

// Rebuilds the list only when the number of devices has changed, so an ordinary tick leaves the
// selection and the scroll position alone. An empty function counts as no devices.
void CAudioConfigurationDlg::RefreshInputDevices()
{
  const std::vector<std::string> names = m_InputDevices ? m_InputDevices() : std::vector<std::string>{};
  if (static_cast<int>(names.size()) != m_pInputList->count())
    FillList(m_pInputList, names, m_nInputDevice);
}

// For use while ASIO is off, as it fills the list from m_OutputDevices. The row is selected again
// from m_nOutputDevice after a rebuild.
void CAudioConfigurationDlg::RefreshOutputDevices()
{
  const std::vector<std::string> names = m_OutputDevices ? m_OutputDevices() : std::vector<std::string>{};
  if (static_cast<int>(names.size()) != m_pOutputList->count())
    FillList(m_pOutputList, names, m_nOutputDevice);
}

// Returns rate itself when the device supports it, with warning emptied; otherwise a replacement,
// with a message naming it. warning may be null.
int CheckInputRate(const std::string& device, int rate, std::string* warning)
{
  if (warning)
    warning->clear();
  if (platform::IsCaptureRateSupported(device, rate))
    return rate;
  int kept = kFallbackRate;
  // The nearest rate is asked for only when 44100 fails too. If 96000 and 44100 are refused and
  // the nearest is 48000, the result is 48000; if there is no nearest rate above 0, it stays
  // 44100.
  if (!platform::IsCaptureRateSupported(device, kFallbackRate)) {
    const int nearest = platform::NearestCaptureRate(device, rate);
    if (nearest > 0)
      kept = nearest;
  }
  if (warning)
    *warning = "Warning frequency for input seems not supported, reset to " + std::to_string(kept) + "Hz";
  return kept;
}

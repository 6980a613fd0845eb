/*
 * Builds and runs a form for the rate, channels, sample format and length of a new sound. Two
 * tables describe the fixed rate and bits choices; the constructor makes the radio buttons from
 * them, and OnInitDialog uses the same tables to find the button that matches the members. A
 * clicked button stores its value at once, while typed values stay in their edits until OnOK reads
 * and checks them. Because members change before OK, a caller should use them only when the dialog
 * was accepted.
 */
#include "app/NewAudioFileDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cfloat>

#include "platform/Numbers.h"

namespace {

// One fixed rate: the button's control id, the value it stores and its label. A rate that is not
// in the table is shown through "Other".
struct CRateButton {
  unsigned nId;
  int nRate;
  const char* pszText;
};
constexpr std::array<CRateButton, 5> kRates = {{
    {CNewAudioFileDlg::k11025HzId, 11025, "11025 Hz"},
    {CNewAudioFileDlg::k22050HzId, 22050, "22050 Hz"},
    {CNewAudioFileDlg::k44100HzId, 44100, "44100 Hz"},
    {CNewAudioFileDlg::k48000HzId, 48000, "48000 Hz"},
    {CNewAudioFileDlg::k96000HzId, 96000, "96000 Hz"},
}};

// One sample format. The bits alone do not identify a row, because 32 bits appears once as integer
// PCM and once as float, so a click stores bits and format together.
struct CBitsButton {
  unsigned nId;
  int nBits;
  int nFormat;
  const char* pszText;
};
constexpr std::array<CBitsButton, 6> kBits = {{
    {CNewAudioFileDlg::k8BitsId, 8, 1, "8 bits"},
    {CNewAudioFileDlg::k16BitsId, 16, 1, "16 bits"},
    {CNewAudioFileDlg::k24BitsId, 24, 1, "24 bits"},
    {CNewAudioFileDlg::k32BitsPcmId, 32, 1, "32 bits PCM"},
    {CNewAudioFileDlg::k32BitsFloatId, 32, 3, "32 bits float"},
    {CNewAudioFileDlg::k64BitsFloatId, 64, 3, "64 bits float"},
}};

QString Text(const std::string& text)
{
  return QString::fromStdString(text);
}

std::string Read(const QLineEdit* edit)
{
  return edit->text().left(CNewAudioFileDlg::kMaxText).toStdString();
}

} // namespace

CNewAudioFileDlg::CNewAudioFileDlg(QWidget* parent)
    : CDialog(parent), m_pChannels(new QLineEdit(this)), m_pRate(new QLineEdit(this)),
      m_pDuration(new QLineEdit(this)), m_pSamples(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("New audio file"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pChannels, kChannelsEditId);
  SetControlId(m_pRate, kRateEditId);
  SetControlId(m_pDuration, kDurationEditId);
  SetControlId(m_pSamples, kSampleEditId);
  for (QLineEdit* edit : {m_pChannels, m_pRate, m_pDuration, m_pSamples})
    edit->setMaxLength(kMaxText);

  // The parent matters: Qt makes radio buttons with the same parent exclude each other. Giving
  // each button its own group box keeps the channel, rate, bits and size choices independent.
  auto radio = [](QWidget* group, unsigned id, const char* text) {
    auto* button = new QRadioButton(QString::fromLatin1(text), group);
    SetControlId(button, id);
    return button;
  };

  auto* channelGroup = new QGroupBox(QStringLiteral("Channel"), this);
  auto* channels = new QGridLayout(channelGroup);
  channels->addWidget(radio(channelGroup, kMonoId, "MONO"), 0, 0);
  channels->addWidget(radio(channelGroup, kStereoId, "STEREO"), 1, 0);
  channels->addWidget(radio(channelGroup, kOtherChannelsId, "Other"), 2, 0);
  m_pChannels->setParent(channelGroup);
  channels->addWidget(m_pChannels, 2, 1);
  // The handlers use clicked, which setChecked does not emit. OnInitDialog can therefore check
  // buttons without changing the members, and it has to enable or disable the edits itself.
  connect(Radio(kMonoId), &QRadioButton::clicked, this, [this] {
    m_nChannels = 1;
    m_pChannels->setEnabled(false);
  });
  connect(Radio(kStereoId), &QRadioButton::clicked, this, [this] {
    m_nChannels = 2;
    m_pChannels->setEnabled(false);
  });
  // m_nChannels keeps its former value until OnOK reads the edit.
  connect(Radio(kOtherChannelsId), &QRadioButton::clicked, this, [this] { m_pChannels->setEnabled(true); });

  auto* rateGroup = new QGroupBox(QStringLiteral("Sampling rate"), this);
  auto* rates = new QGridLayout(rateGroup);
  int row = 0;
  for (const CRateButton& rate : kRates) {
    rates->addWidget(radio(rateGroup, rate.nId, rate.pszText), row++, 0);
    // The rate is copied into the handler, which outlives this loop.
    connect(Radio(rate.nId), &QRadioButton::clicked, this, [this, value = rate.nRate] {
      m_nSampleRate = value;
      m_pRate->setEnabled(false);
    });
  }
  // row has been counted up to 5 by the loop, so "Other" and its edit take the line below the five
  // fixed rates.
  rates->addWidget(radio(rateGroup, kOtherRateId, "Other"), row, 0);
  m_pRate->setParent(rateGroup);
  rates->addWidget(m_pRate, row, 1);
  rates->addWidget(new QLabel(QStringLiteral("Hz"), rateGroup), row, 2);
  connect(Radio(kOtherRateId), &QRadioButton::clicked, this, [this] { m_pRate->setEnabled(true); });

  auto* bitsGroup = new QGroupBox(QStringLiteral("Bits per sample"), this);
  auto* bits = new QVBoxLayout(bitsGroup);
  for (const CBitsButton& button : kBits) {
    bits->addWidget(radio(bitsGroup, button.nId, button.pszText));
    // Capturing by reference is sound here because kBits has static storage, so the row still
    // exists when the handler runs.
    connect(Radio(button.nId), &QRadioButton::clicked, this, [this, &button] {
      m_nBitsPerSample = button.nBits;
      m_nFormat = button.nFormat;
    });
  }

  auto* sizeGroup = new QGroupBox(QStringLiteral("Size"), this);
  auto* size = new QGridLayout(sizeGroup);
  size->addWidget(radio(sizeGroup, kDurationId, "Duration"), 0, 0);
  m_pDuration->setParent(sizeGroup);
  size->addWidget(m_pDuration, 0, 1);
  size->addWidget(new QLabel(QStringLiteral("seconds"), sizeGroup), 0, 2);
  size->addWidget(radio(sizeGroup, kSampleId, "Sample"), 1, 0);
  m_pSamples->setParent(sizeGroup);
  size->addWidget(m_pSamples, 1, 1);
  connect(Radio(kDurationId), &QRadioButton::clicked, this, [this] { SetSizeType(1); });
  connect(Radio(kSampleId), &QRadioButton::clicked, this, [this] { SetSizeType(0); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CNewAudioFileDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CNewAudioFileDlg::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(channelGroup);
  left->addWidget(rateGroup);
  auto* right = new QVBoxLayout;
  right->addWidget(bitsGroup);
  right->addWidget(sizeGroup);
  right->addStretch(1);
  auto* groups = new QHBoxLayout;
  groups->addLayout(left);
  groups->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(buttons);
}

CNewAudioFileDlg::~CNewAudioFileDlg() = default;

// Finds a button by its control id, so it works only once the radio lambda has created that button
// and set its id.
QRadioButton* CNewAudioFileDlg::Radio(unsigned id) const
{
  return GetDlgItem<QRadioButton>(id);
}

// Keeps exactly one of the two size edits enabled. Any type other than 1 counts as a sample count,
// as it does in OnOK.
void CNewAudioFileDlg::SetSizeType(int type)
{
  m_nSizeType = type;
  m_pDuration->setEnabled(type == 1);
  m_pSamples->setEnabled(type != 1);
}

void CNewAudioFileDlg::OnInitDialog()
{
  // A rate of 48000 checks its own button and disables the edit; 32000 matches no row, so "Other"
  // is checked and the edit shows "32000".
  bool standardRate = false;
  for (const CRateButton& rate : kRates)
    if (rate.nRate == m_nSampleRate) {
      Radio(rate.nId)->setChecked(true);
      standardRate = true;
    }
  if (!standardRate) {
    Radio(kOtherRateId)->setChecked(true);
    m_pRate->setText(Text(platform::FormatC("%d", m_nSampleRate)));
  }
  m_pRate->setEnabled(!standardRate);

  const bool otherChannels = m_nChannels != 1 && m_nChannels != 2;
  Radio(m_nChannels == 1 ? kMonoId : m_nChannels == 2 ? kStereoId : kOtherChannelsId)->setChecked(true);
  if (otherChannels)
    m_pChannels->setText(Text(platform::FormatC("%d", m_nChannels)));
  m_pChannels->setEnabled(otherChannels);

  Radio(m_nSizeType == 1 ? kDurationId : kSampleId)->setChecked(true);
  // Also brings the member itself to 0 or 1, since SetSizeType stores what it is given.
  SetSizeType(m_nSizeType == 1 ? 1 : 0);
  // The duration is shown with four decimals, and OnOK reads this text back: 1.23456 becomes
  // "1.2346". Both size edits are filled, so switching the type finds a value in the other one.
  m_pDuration->setText(Text(platform::FormatC("%4.4f", static_cast<double>(m_fDuration))));
  m_pSamples->setText(Text(platform::FormatC("%d", m_nSampleCount)));

  // There is only a float button for 64 bits, so the format has to follow even if the user clicks
  // nothing.
  if (m_nBitsPerSample == 64)
    m_nFormat = 3;
  // The format decides only for 32 bits, the one size with two buttons: format 3 checks "32 bits
  // float" and format 1 "32 bits PCM".
  for (const CBitsButton& button : kBits)
    if (button.nBits == m_nBitsPerSample && (button.nBits != 32 || button.nFormat == m_nFormat))
      Radio(button.nId)->setChecked(true);
}

// Reads only the edits whose choice is active, so leftover text in a disabled edit cannot cause an
// error. The fixed choices are already in the members.
bool CNewAudioFileDlg::OnOK()
{
  if (Radio(kOtherRateId)->isChecked()) {
    m_nSampleRate = platform::ToInt(Read(m_pRate));
    if (m_nSampleRate <= 0) {
      AfxMessageBox(QStringLiteral("Frequency Error"), MB_OK);
      return false;
    }
  }
  if (Radio(kOtherChannelsId)->isChecked()) {
    m_nChannels = platform::ToInt(Read(m_pChannels));
    if (m_nChannels < 1 || m_nChannels > 16) {
      AfxMessageBox(QStringLiteral("Channel Error"), MB_OK);
      return false;
    }
  }
  if (m_nSizeType == 1) {
    // A duration past the float range is kept as the largest float: the
    // caller refuses the length it gives.
    const double duration = platform::ToDouble(Read(m_pDuration));
    // The clamp comes before the cast because converting a double beyond the float range is
    // undefined.
    m_fDuration =
        static_cast<float>(std::clamp(duration, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    // Written as a negation so that NaN, which passes through the clamp, is refused too. Testing
    // the float also refuses a positive double so small that it became 0.
    if (!(m_fDuration > 0.0f)) {
      AfxMessageBox(QStringLiteral("Length Error"), MB_OK);
      return false;
    }
  } else {
    m_nSampleCount = platform::ToInt(Read(m_pSamples));
    if (m_nSampleCount < 1) {
      AfxMessageBox(QStringLiteral("Sample number Error"), MB_OK);
      return false;
    }
  }
  return true;
}

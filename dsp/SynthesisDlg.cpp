/*
 * Builds the synthesis form in code and moves its values between the public members and the
 * widgets. OnInitDialog brings the members into range and shows them. The radio groups write
 * m_nPosition and m_nMix back at the click, while the three texts and the type wait for OnOK. OnOK
 * converts and checks the texts one after another, storing each value as it passes, so the members
 * are a complete set only after it returned true.
 */
#include "dsp/SynthesisDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "dsp/DialogText.h"
#include "dsp/NoteDlg.h"
#include "platform/Numbers.h"
#include "res/Strings.h"

namespace {

// The names of types 0 .. 9, in the combo box's order.
constexpr unsigned kTypeNames[] = {res::IDS_SYNTH_SINUS,       res::IDS_SYNTH_SQUARE,     res::IDS_SYNTH_RAMP_UP,
                                   res::IDS_SYNTH_RAMP_DOWN,   res::IDS_SYNTH_TRIANGLE,   res::IDS_SYNTH_WHITE_NOISE,
                                   res::IDS_SYNTH_ABS_SINUS,   res::IDS_SYNTH_ABS_SQUARE, res::IDS_SYNTH_RED_NOISE,
                                   res::IDS_SYNTH_DIRAC_TRAIN};

using dspdlg::Format;
using dspdlg::ReadDouble;

void Message(unsigned id)
{
  dspdlg::Refuse(res::LoadString(id));
}

}  // namespace

CSynthesisDlg::CSynthesisDlg(QWidget* parent)
    : CDialog(parent),
      m_pFrequency(new QLineEdit(this)),
      m_pType(new QComboBox(this)),
      m_pVolume(new QLineEdit(this)),
      m_pDuration(new QLineEdit(this)),
      m_pPositions(new QButtonGroup(this)),
      m_pMixes(new QButtonGroup(this))
{
  setWindowTitle(QStringLiteral("Synthesis"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pFrequency, kFrequencyId);
  SetControlId(m_pType, kTypeId);
  SetControlId(m_pVolume, kVolumeId);
  SetControlId(m_pDuration, kDurationId);
  for (QLineEdit* edit : {m_pFrequency, m_pVolume, m_pDuration})
    edit->setMaxLength(dspdlg::kMaxText);

  auto* note = new QPushButton(QStringLiteral("Note"), this);
  SetControlId(note, kNoteId);
  connect(note, &QPushButton::clicked, this, &CSynthesisDlg::OnNote);

  // The code doubles as the button's id in its group and as the value that the click handlers
  // store, so it has to equal the CSynthesizer position or mix mode the button stands for.
  auto radio = [this](QButtonGroup* group, const char* text, unsigned id, int code) {
    auto* button = new QRadioButton(QString::fromLatin1(text), this);
    SetControlId(button, id);
    group->addButton(button, code);
    return button;
  };
  auto* properties = new QGroupBox(QStringLiteral("Properties"), this);
  auto* p = new QGridLayout(properties);
  p->addWidget(new QLabel(QStringLiteral("Frequency:"), this), 0, 0);
  p->addWidget(m_pFrequency, 0, 1);
  p->addWidget(new QLabel(QStringLiteral("Hz"), this), 0, 2);
  p->addWidget(note, 0, 3);
  p->addWidget(new QLabel(QStringLiteral("Type:"), this), 1, 0);
  p->addWidget(m_pType, 1, 1, 1, 3);
  p->addWidget(new QLabel(QStringLiteral("Volume:"), this), 2, 0);
  p->addWidget(m_pVolume, 2, 1);
  p->addWidget(new QLabel(QStringLiteral("dB (negative value)"), this), 2, 2, 1, 2);

  auto* apply = new QGroupBox(QStringLiteral("Apply"), this);
  auto* a = new QGridLayout(apply);
  a->addWidget(radio(m_pPositions, "Apply on all the current file", kWholeFileId, 0), 0, 0, 1, 3);
  a->addWidget(radio(m_pPositions, "Apply only on selection", kSelectionId, 1), 1, 0, 1, 3);
  a->addWidget(radio(m_pPositions, "Apply at start", kAtStartId, 2), 2, 0, 1, 3);
  a->addWidget(radio(m_pPositions, "Apply at end", kAtEndId, 3), 3, 0);
  a->addWidget(m_pDuration, 3, 1);
  a->addWidget(new QLabel(QStringLiteral("second"), this), 3, 2);

  auto* advanced = new QGroupBox(QStringLiteral("Advanced"), this);
  auto* v = new QGridLayout(advanced);
  v->addWidget(radio(m_pMixes, "No mix", kNoMixId, 0), 0, 0);
  v->addWidget(radio(m_pMixes, "Mix with audio file", kMixId, 1), 1, 0);
  // The code is 3, not 2, because CSynthesizer::kMultiply is 3; the mix codes have a gap.
  v->addWidget(radio(m_pMixes, "Multiply with audio file", kMultiplyId, 3), 2, 0);

  // idClicked comes from clicks and not from setChecked, so the preselection in OnInitDialog does
  // not run these handlers.
  connect(m_pPositions, &QButtonGroup::idClicked, this, [this](int code) { m_nPosition = code; });
  connect(m_pMixes, &QButtonGroup::idClicked, this, [this](int code) { m_nMix = code; });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSynthesisDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSynthesisDlg::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(properties, 0, 0, 1, 2);
  grid->addWidget(apply, 1, 0);
  grid->addWidget(advanced, 1, 1);
  grid->addWidget(buttons, 2, 0, 1, 2);
}

// The widgets and button groups are children of the dialog, so Qt deletes them with it.
CSynthesisDlg::~CSynthesisDlg() = default;

void CSynthesisDlg::OnInitDialog()
{
  // Values outside the choices (an edited profile) take the nearest one.
  m_nType = std::clamp(m_nType, 0, 9);
  m_nPosition = std::clamp(m_nPosition, 0, 3);
  // Code 2 has no button: 0 and below give 0, 1 and 2 give 1, 3 and above give 3.
  m_nMix = m_nMix <= 0 ? 0 : (m_nMix <= 2 ? 1 : 3);
  m_pFrequency->setText(Format("%3.2f", m_fFrequency));
  m_pDuration->setText(Format("%3.2f", m_fDuration));
  // Linear gain to dB: 1.0 shows as 0.00 and 0.5 as -6.02. OnOK does the inverse.
  m_pVolume->setText(Format("%3.2f", 20.0 * std::log10(static_cast<double>(m_fVolume))));
  // button() returns null for an id the group does not hold, so the values must be brought into
  // range before this.
  m_pPositions->button(m_nPosition)->setChecked(true);
  m_pMixes->button(m_nMix)->setChecked(true);
  // Emptied first, so that running this again does not list the types twice. The row index is the
  // type number itself, which ties the table's order to the CSynthesizer constants 0 to 9.
  m_pType->clear();
  for (unsigned id : kTypeNames)
    m_pType->addItem(QString::fromLatin1(res::LoadString(id)));
  m_pType->setCurrentIndex(m_nType);
  m_pFrequency->selectAll();
  m_pFrequency->setFocus();
}

void CSynthesisDlg::OnNote()
{
  // The chosen note goes into the edit and not into m_fFrequency, so it passes through the same
  // checks in OnOK as a typed frequency. Leaving the note dialog without OK keeps the text.
  CNoteDlg note(this);
  if (note.DoModal() == IDOK)
    m_pFrequency->setText(Format("%.2f", note.m_dFrequency));
}

bool CSynthesisDlg::OnOK()
{
  double frequency = 0.0;
  // Written as !(x > 0) so that a NaN is refused too. With a rate of 44100, 22050 is refused and
  // 22049 accepted.
  if (!ReadDouble(m_pFrequency, frequency) || !(frequency > 0.0) ||
      (m_nSampleRate > 0 && frequency >= m_nSampleRate / 2.0)) {
    Message(res::IDS_FREQUENCY_ERROR);
    return false;
  }
  m_fFrequency = static_cast<float>(frequency);
  // currentIndex is -1 when no row is selected; that becomes type 0.
  m_nType = std::max(0, m_pType->currentIndex());
  double duration = 0.0;
  // Checked for every position, including those that insert nothing. Exactly kMaxDuration is still
  // accepted.
  if (!ReadDouble(m_pDuration, duration) || !(duration > 0.0) || duration > kMaxDuration) {
    Message(res::IDS_DURATION_ERROR);
    return false;
  }
  m_fDuration = static_cast<float>(duration);
  double db = 0.0;
  if (!ReadDouble(m_pVolume, db) || db < -120.0 || db > 10.0) {
    Message(res::IDS_VOLUME_ERROR);
    return false;
  }
  // The inverse of the conversion in OnInitDialog: -20 dB gives 0.1, 0 dB gives 1.0 and the upper
  // limit of 10 dB about 3.16.
  const float volume = static_cast<float>(std::pow(10.0, db / 20.0));
  // The dB limits already keep ordinary numbers well inside this range. A NaN would slip past
  // them, since both comparisons are false for it, and is stopped here.
  if (!(volume >= 0.0f && volume <= 10.0f)) {
    Message(res::IDS_VOLUME_ERROR);
    return false;
  }
  m_fVolume = volume;
  return true;
}

/*
 * Turns a note, an accidental and an octave into a frequency in hertz. Every control change ends
 * in Compute, which stores the result in m_dFrequency and refreshes the two read-only edits, so
 * the value is current before OK is pressed. Accidental and octave live in members, while the note
 * is read from the combo box.
 */
#include "dsp/NoteDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/Numbers.h"

namespace {

constexpr double kSemitone = 1.0594630943592953;  // 2^(1/12)
// Indexed by the combo position, so it must keep the order and length of kNotes. Steps count
// upward from A, which makes C lie above the A of the same octave number here.
constexpr int kSemitonesAboveA[] = {0, 2, 3, 5, 7, 8, 10};  // A B C D E F G
constexpr const char* kNotes[] = {"A (La)", "B (Si)", "C (Do)", "D (Re)", "E (Mi)", "F (Fa)", "G (Sol)"};

}  // namespace

CNoteDlg::CNoteDlg(QWidget* parent)
    : CDialog(parent),
      m_pNote(new QComboBox(this)),
      m_pAccidentals(new QButtonGroup(this)),
      m_pOctave(new QLineEdit(this)),
      m_pFrequency(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Note"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pNote, kNoteId);
  SetControlId(m_pOctave, kOctaveId);
  SetControlId(m_pFrequency, kFrequencyId);
  for (const char* note : kNotes)
    m_pNote->addItem(QString::fromLatin1(note));
  m_pOctave->setReadOnly(true);
  m_pFrequency->setReadOnly(true);

  auto* none = new QRadioButton(QStringLiteral("None"), this);
  auto* flat = new QRadioButton(QStringLiteral("b (bemol, 1 semitone down)"), this);
  auto* sharp = new QRadioButton(QStringLiteral("# (diese, 1 semitone up)"), this);
  SetControlId(none, kNoneId);
  SetControlId(flat, kFlatId);
  SetControlId(sharp, kSharpId);
  m_pAccidentals->addButton(none, kNatural);
  m_pAccidentals->addButton(flat, kFlat);
  m_pAccidentals->addButton(sharp, kSharp);
  auto* down = new QPushButton(QStringLiteral("-"), this);
  auto* up = new QPushButton(QStringLiteral("+"), this);
  SetControlId(down, kOctaveDownId);
  SetControlId(up, kOctaveUpId);

  // Connected after the items are added, because the first addItem moves the index from -1 to 0
  // and would already trigger Compute.
  connect(m_pNote, &QComboBox::currentIndexChanged, this, [this] { Compute(); });
  connect(m_pAccidentals, &QButtonGroup::idClicked, this, [this](int id) {
    m_nAccidental = id;
    Compute();
  });
  connect(down, &QPushButton::clicked, this, [this] {
    // Stops at 0, and the other button at 8, the same limits OnInitDialog clamps to.
    m_nOctave = std::max(0, m_nOctave - 1);
    Compute();
  });
  connect(up, &QPushButton::clicked, this, [this] {
    m_nOctave = std::min(8, m_nOctave + 1);
    Compute();
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CNoteDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CNoteDlg::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pNote, 0, 0, 1, 4);
  grid->addWidget(none, 1, 0, 1, 4);
  grid->addWidget(flat, 2, 0, 1, 4);
  grid->addWidget(sharp, 3, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Octave"), this), 4, 0);
  grid->addWidget(down, 4, 1);
  grid->addWidget(m_pOctave, 4, 2);
  grid->addWidget(up, 4, 3);
  grid->addWidget(m_pFrequency, 5, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Hertz"), this), 5, 3);
  grid->addWidget(buttons, 6, 0, 1, 4);
}

CNoteDlg::~CNoteDlg() = default;

// Starts at 55 Hz, doubles once per octave, then multiplies by one semitone per step. C sharp in
// octave 1 gives 110, then about 130.81 after three steps, then 138.59. Octave 3 puts A at 440. A
// negative octave acts like 0, and the clamp covers the -1 of a combo box without a selection.
double CNoteDlg::NoteFrequency(int note, int accidental, int octave)
{
  double f = 55.0;
  for (int o = 0; o < octave; ++o)
    f *= 2.0;
  for (int s = 0; s < kSemitonesAboveA[std::clamp(note, 0, 6)]; ++s)
    f *= kSemitone;
  if (accidental == kFlat)
    f /= kSemitone;
  else if (accidental == kSharp)
    f *= kSemitone;
  return f;
}

void CNoteDlg::OnInitDialog()
{
  // The caller's octave survives within limits, but note and accidental restart at a natural A.
  m_nOctave = std::clamp(m_nOctave, 0, 8);
  m_nAccidental = kNatural;
  {
    // Keeps the index change from running Compute early; the single call at the end covers the
    // whole reset.
    const QSignalBlocker block(m_pNote);
    m_pNote->setCurrentIndex(0);
  }
  m_pAccidentals->button(kNatural)->setChecked(true);
  Compute();
}

void CNoteDlg::Compute()
{
  m_dFrequency = NoteFrequency(m_pNote->currentIndex(), m_nAccidental, m_nOctave);
  m_pFrequency->setText(QString::fromStdString(platform::FormatC("%.2f", m_dFrequency)));
  m_pOctave->setText(QString::fromStdString(platform::FormatC("%d", m_nOctave)));
}

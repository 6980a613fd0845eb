/*
 * Builds the spectrum configuration dialog in code and moves values between m_Config and the
 * controls. OnInitDialog fills the controls, so m_Config must be set before the dialog runs. A
 * radio click writes computeFft into m_Config at once, while the other fields stay in their
 * controls until OnOK has checked them.
 */
#include "analysis/FrequencyEditorConfigDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "analysis/FrequencyEditorConfigCheck.h"
#include "platform/Numbers.h"

namespace {

QString Text(const std::string& s)
{
  return QString::fromStdString(s);
}

}  // namespace

// The controls start as children of the dialog, and adding them to a group box's layout moves them
// under that box. Both radio buttons thus end up with the same parent, which Qt needs to make them
// exclusive.
CFrequencyEditorConfigDlg::CFrequencyEditorConfigDlg(QWidget* parent)
    : CDialog(parent),
      m_pViewStart(new QLineEdit(this)),
      m_pViewStop(new QLineEdit(this)),
      m_pFft(new QRadioButton(QStringLiteral("FFT (Fast)"), this)),
      m_pDft(new QRadioButton(QStringLiteral("DFT (Discrete)"), this)),
      m_pFftSize(new QComboBox(this)),
      m_pDataSize(new QLineEdit(this)),
      m_pDftSize(new QLineEdit(this)),
      m_pDftStart(new QLineEdit(this)),
      m_pDftStop(new QLineEdit(this))
{
  setWindowTitle(QStringLiteral("Frequency Editor Configuration"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pViewStart, kViewStartId);
  SetControlId(m_pViewStop, kViewStopId);
  SetControlId(m_pFft, kFftRadioId);
  SetControlId(m_pDft, kDftRadioId);
  SetControlId(m_pFftSize, kFftSizeId);
  SetControlId(m_pDataSize, kDataSizeId);
  SetControlId(m_pDftSize, kDftSizeId);
  SetControlId(m_pDftStart, kDftStartId);
  SetControlId(m_pDftStop, kDftStopId);
  // Entry k stands for 8 << k: entry 0 is 8, entry 7 is 1024 and entry 15 is 262144. OnInitDialog
  // and CheckFrequencyEditorConfig rely on the same rule and the same 16 entries.
  for (int k = 0; k < 16; ++k)
    m_pFftSize->addItem(QString::number(8 << k));

  auto* view = new QGroupBox(QStringLiteral("View"), this);
  auto* v = new QGridLayout(view);
  v->addWidget(new QLabel(QStringLiteral("Start frequency"), this), 0, 0);
  v->addWidget(m_pViewStart, 0, 1);
  v->addWidget(new QLabel(QStringLiteral("Hertz"), this), 0, 2);
  v->addWidget(new QLabel(QStringLiteral("Stop frequency"), this), 1, 0);
  v->addWidget(m_pViewStop, 1, 1);
  v->addWidget(new QLabel(QStringLiteral("Hertz"), this), 1, 2);

  auto* calc = new QGroupBox(QStringLiteral("Calculation"), this);
  auto* c = new QGridLayout(calc);
  c->addWidget(m_pFft, 0, 0);
  c->addWidget(new QLabel(QStringLiteral("FFT size"), this), 1, 0);
  c->addWidget(m_pFftSize, 1, 1);
  c->addWidget(new QLabel(QStringLiteral("Points"), this), 1, 2);
  c->addWidget(m_pDft, 2, 0);
  const struct {
    const char* label;
    QLineEdit* edit;
    const char* unit;
  } rows[] = {{"Data size", m_pDataSize, "Sample"},
              {"DFT size", m_pDftSize, "Points"},
              {"Start", m_pDftStart, "Hertz"},
              {"Stop", m_pDftStop, "Hertz"}};
  // Rows 0 to 2 hold the FFT button, its size and the DFT button, so the DFT edits fill rows 3 to
  // 6.
  int r = 3;
  for (const auto& row : rows) {
    c->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, 0);
    c->addWidget(row.edit, r, 1);
    c->addWidget(new QLabel(QString::fromLatin1(row.unit), this), r, 2);
    ++r;
  }
  // clicked comes from the user and not from setChecked, so ApplyFlag cannot trigger these
  // handlers again. The flag changes even if the dialog is then cancelled, so a caller should use
  // m_Config only after OK.
  connect(m_pFft, &QRadioButton::clicked, this, [this] {
    m_Config.computeFft = true;
    ApplyFlag();
  });
  connect(m_pDft, &QRadioButton::clicked, this, [this] {
    m_Config.computeFft = false;
    ApplyFlag();
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFrequencyEditorConfigDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFrequencyEditorConfigDlg::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(view, 0, 0);
  grid->addWidget(calc, 1, 0);
  grid->addWidget(buttons, 0, 1, Qt::AlignTop);
}

CFrequencyEditorConfigDlg::~CFrequencyEditorConfigDlg() = default;

// Showing two decimals means that OK without any edit still rounds a view limit: 22050.126 comes
// back as 22050.13. The integers are padded to two digits, so 5 appears as 05.
void CFrequencyEditorConfigDlg::OnInitDialog()
{
  m_pViewStart->setText(Text(platform::FormatC("%.2f", m_Config.viewStart)));
  m_pViewStop->setText(Text(platform::FormatC("%.2f", m_Config.viewStop)));
  m_pDataSize->setText(Text(platform::FormatC("%2.2d", m_Config.dftDataSize)));
  m_pDftSize->setText(Text(platform::FormatC("%2.2d", m_Config.dftSize)));
  m_pDftStart->setText(Text(platform::FormatC("%2.2d", m_Config.dftStart)));
  m_pDftStop->setText(Text(platform::FormatC("%2.2d", m_Config.dftStop)));
  // A size that is not in the list selects nothing. OnOK then passes -1 on, and the check keeps
  // the old fftSize.
  int entry = -1;
  for (int k = 0; k < 16; ++k)
    if ((8 << k) == m_Config.fftSize)
      entry = k;
  m_pFftSize->setCurrentIndex(entry);
  ApplyFlag();
}

// Brings the controls in line with computeFft: the size list belongs to FFT, the four edits to
// DFT, and the view range stays editable in both modes. Disabled edits keep their text, which OnOK
// still reads and checks.
void CFrequencyEditorConfigDlg::ApplyFlag()
{
  const bool fft = m_Config.computeFft;
  m_pFft->setChecked(fft);
  m_pDft->setChecked(!fft);
  m_pFftSize->setEnabled(fft);
  for (QLineEdit* e : {m_pDataSize, m_pDftSize, m_pDftStart, m_pDftStop})
    e->setEnabled(!fft);
}

bool CFrequencyEditorConfigDlg::OnOK()
{
  FrequencyEditorConfigTexts texts;
  // Edits hold at most 255 characters.
  auto read = [](QLineEdit* e) { return e->text().left(255).toStdString(); };
  texts.dataSize = read(m_pDataSize);
  texts.dftSize = read(m_pDftSize);
  texts.dftStart = read(m_pDftStart);
  texts.dftStop = read(m_pDftStop);
  texts.viewStart = read(m_pViewStart);
  texts.viewStop = read(m_pViewStop);
  texts.fftEntry = m_pFftSize->currentIndex();
  // The check writes into its config even when it fails, so it works on a copy. Starting from
  // m_Config also carries over computeFft, which the texts do not contain.
  FrequencyEditorConfig config = m_Config;
  const std::string message = CheckFrequencyEditorConfig(texts, config);
  if (!message.empty()) {
    AfxMessageBox(QString::fromStdString(message), MB_OK);
    return false;
  }
  m_Config = config;
  return true;
}

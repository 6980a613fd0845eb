/*
 * Offers a choice of sample formats with quantization and dither options, and writes each click
 * straight into the public members. The way back, from members to controls, is ApplyChecks, which
 * runs on opening and again after either check box is clicked; as setChecked emits no clicked
 * signal, it does not call the handlers back. OnOK therefore has no controls to read and just
 * decides whether the choice differs from the current format.
 */
#include "dsp/BitDepthConverterDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <iterator>

#include "dsp/DialogText.h"
#include "platform/Numbers.h"

using namespace dspdlg;

namespace {

struct CDepth {
  unsigned nId;
  const char* pszText;
  int nBits;
  int nFormat;
};

// The index of a row doubles as the id of its button in m_pDepths, so the click handler can look
// up the row directly and ApplyChecks can find the button. nFormat is 3 for the two float rows and
// 1 for the others.
constexpr CDepth kDepths[] = {
    {CBitDepthConverterDlg::k8BitsId, "8 bits", 8, 1},
    {CBitDepthConverterDlg::k16BitsId, "16 bits", 16, 1},
    {CBitDepthConverterDlg::k24BitsId, "24 bits", 24, 1},
    {CBitDepthConverterDlg::k32BitsPcmId, "32 bits PCM", 32, 1},
    {CBitDepthConverterDlg::k32BitsFloatId, "32 bits float", 32, 3},
    {CBitDepthConverterDlg::k64BitsFloatId, "64 bits float", 64, 3},
};

}  // namespace

CBitDepthConverterDlg::CBitDepthConverterDlg(QWidget* parent)
    : CDialog(parent),
      m_pDepths(new QButtonGroup(this)),
      m_pQuantization(new QCheckBox(QStringLiteral("Process quantization"), this)),
      m_pDithering(new QCheckBox(QStringLiteral("Apply dithering"), this)),
      m_pTypes(new QButtonGroup(this))
{
  setWindowTitle(QStringLiteral("Bit depth converter"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pQuantization, kQuantizationId);
  SetControlId(m_pDithering, kDitheringId);
  auto* grid = new QGridLayout(this);
  auto* depth = new QGroupBox(QStringLiteral("Bit depth"), this);
  auto* d = new QGridLayout(depth);
  for (int i = 0; i < static_cast<int>(std::size(kDepths)); ++i)
    d->addWidget(Radio(this, m_pDepths, kDepths[i].pszText, kDepths[i].nId, i), i, 0);
  grid->addWidget(depth, 0, 0);
  grid->addWidget(m_pQuantization, 1, 0);
  auto* dithering = new QGroupBox(QStringLiteral("Dithering"), this);
  auto* t = new QGridLayout(dithering);
  t->addWidget(m_pDithering, 0, 0);
  t->addWidget(Radio(this, m_pTypes, "1 bit, white noise", kDither1BitId, 0), 1, 0);
  t->addWidget(Radio(this, m_pTypes, "2 bit, white noise", kDither2BitsId, 1), 2, 0);
  grid->addWidget(dithering, 2, 0);
  AddButtons(this, grid, 3, 1);

  connect(m_pDepths, &QButtonGroup::idClicked, this, [this](int i) {
    m_nNewBits = kDepths[i].nBits;
    m_nNewFormat = kDepths[i].nFormat;
  });
  connect(m_pTypes, &QButtonGroup::idClicked, this, [this](int type) { m_nDitheringType = type; });
  connect(m_pQuantization, &QCheckBox::clicked, this, [this](bool on) {
    m_bQuantization = on;
    ApplyChecks();
  });
  connect(m_pDithering, &QCheckBox::clicked, this, [this](bool on) {
    m_bDithering = on;
    ApplyChecks();
  });
}

CBitDepthConverterDlg::~CBitDepthConverterDlg() = default;

void CBitDepthConverterDlg::OnInitDialog()
{
  // The table has 64 bits as float only, so a caller's 64 with format 1 becomes 64 with format 3.
  if (m_nNewBits == 64)
    m_nNewFormat = 3;
  ApplyChecks();
}

void CBitDepthConverterDlg::ApplyChecks()
{
  // 32 bits is the one width that occurs twice in the table, so there the format decides: 32 with
  // 1 checks row 3, 32 with 3 checks row 4. Other widths are matched by the bits alone.
  for (int i = 0; i < static_cast<int>(std::size(kDepths)); ++i)
    if (kDepths[i].nBits == m_nNewBits && (m_nNewBits != 32 || kDepths[i].nFormat == m_nNewFormat))
      m_pDepths->button(i)->setChecked(true);
  if (QAbstractButton* type = m_pTypes->button(m_nDitheringType == 1 ? 1 : 0))
    type->setChecked(true);
  m_pQuantization->setChecked(m_bQuantization);
  m_pDithering->setChecked(m_bDithering);
  m_pDithering->setEnabled(m_bQuantization);
  for (QAbstractButton* b : m_pTypes->buttons())
    b->setEnabled(m_bQuantization && m_bDithering);
}

bool CBitDepthConverterDlg::OnOK()
{
  // Width and format must both match to be refused: 32 bits PCM to 32 bits float goes through, 16
  // bits PCM to 16 bits PCM does not, whatever the quantization box says.
  if (m_nNewBits == m_nCurrentBits && m_nNewFormat == m_nCurrentFormat) {
    const char* format = m_nNewFormat == 3 ? "Audio file is already %d bits FLOAT" : "Audio file is already %d bits PCM";
    AfxMessageBox(QString::fromStdString(platform::FormatC(format, m_nNewBits)), MB_OK);
    return false;
  }
  return true;
}

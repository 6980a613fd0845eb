/*
 * Lets the user edit an FFT size, a length and a window type in a modal dialog. Edit copies the
 * caller's values into the members, OnInitDialog shows them in the controls, and OnOK checks the
 * controls and writes the members back. The members must therefore be set before DoModal, and they
 * change only when the whole set is accepted.
 */
#include "analysis/SonogramConfigDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analysis/AnalysisSettings.h"
#include "dsp/WindowFunction.h"
#include "platform/Numbers.h"

// The child widgets belong to the dialog through Qt's parent links, so nothing here deletes them.
CSonogramConfigDlg::CSonogramConfigDlg(QWidget* parent)
    : CDialog(parent), m_pFftSize(new QComboBox(this)), m_pLength(new QLineEdit(this)), m_pWindow(new QComboBox(this))
{
  setWindowTitle(QStringLiteral("Configuration"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pFftSize, kFftSizeId);
  SetControlId(m_pLength, kLengthId);
  SetControlId(m_pWindow, kWindowId);
  // Entries are added in table order because OnOK hands the bare list index to AcceptConfig.
  for (int k = 0; k < analysis::kFftSizeEntries; ++k) m_pFftSize->addItem(QString::number(analysis::FftSizeOfEntry(k)));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("FFT size"), this), 0, 0);
  grid->addWidget(m_pFftSize, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Points"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 0);
  grid->addWidget(m_pLength, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Buffer"), this), 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Windowing"), this), 2, 0);
  grid->addWidget(m_pWindow, 2, 1, 1, 2);
  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  SetControlId(ok, 1);
  SetControlId(cancel, 2);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSonogramConfigDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSonogramConfigDlg::reject);
  grid->addWidget(buttons, 0, 3, 3, 1);
}

CSonogramConfigDlg::~CSonogramConfigDlg() = default;

void CSonogramConfigDlg::OnInitDialog()
{
  // Pads to at least two digits, so 5 is shown as 05.
  m_pLength->setText(QString::fromStdString(platform::FormatC("%2.2d", m_nLength)));
  m_pFftSize->setCurrentIndex(analysis::FftSizeEntry(m_nFftSize));
  // Clearing first keeps the names from doubling if the dialog is initialised again. List position
  // equals window type, which lets the index stand for the type both here and in OnOK.
  m_pWindow->clear();
  for (int type = 0; type < CWindowFunction::GetCount(); ++type)
    m_pWindow->addItem(QString::fromUtf8(CWindowFunction::GetName(type)));
  // An index of -1 leaves the list with no selection.
  m_pWindow->setCurrentIndex(analysis::IsValidWindow(m_nWindow) ? m_nWindow : -1);
}

bool CSonogramConfigDlg::OnOK()
{
  // Works on a copy: after a refusal the members still hold the earlier values, even if some
  // controls held good input.
  analysis::ConfigValues values{m_nFftSize, m_nLength, m_nWindow};
  std::string error;
  if (!analysis::AcceptConfig(values, m_pLength->text().toStdString(), m_pFftSize->currentIndex(),
                              m_pWindow->currentIndex(), error)) {
    AfxMessageBox(QString::fromStdString(error));
    return false;
  }
  m_nFftSize = values.fftSize;
  m_nLength = values.length;
  m_nWindow = values.window;
  return true;
}

// The sonogram view passes its engine's fields directly as the references, so they must stay
// untouched until the dialog ends with IDOK.
bool CSonogramConfigDlg::Edit(QWidget* parent, int& fftSize, int& length, int& window)
{
  CSonogramConfigDlg dialog(parent);
  dialog.m_nFftSize = fftSize;
  dialog.m_nLength = length;
  dialog.m_nWindow = window;
  if (dialog.DoModal() != IDOK) return false;
  fftSize = dialog.m_nFftSize;
  length = dialog.m_nLength;
  window = dialog.m_nWindow;
  return true;
}

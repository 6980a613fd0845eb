/*
 * Builds a small modal choice of bit rate, in which each list entry carries its rate as item data,
 * so that selection and result go by value and not by list position. The constructor only lays out
 * the controls. The caller's m_nBitrate is looked at in OnInitDialog, and from then on each new
 * choice is written back to it.
 */
#include "document/Mp3CustomPresetDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CMp3CustomPresetDlg::CMp3CustomPresetDlg(QWidget* parent) : CDialog(parent), m_pBitrate(new QComboBox(this))
{
  setWindowTitle(QStringLiteral("Custom MP3 preset"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pBitrate, kBitrateId);
  for (int rate : kBitrates)
    m_pBitrate->addItem(QString::number(rate), rate);

  auto* group = new QGroupBox(QStringLiteral("Bit rate"), this);
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel(QStringLiteral("Select bit rate:"), group));
  row->addWidget(m_pBitrate);
  row->addWidget(new QLabel(QStringLiteral("kbit/s"), group));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CMp3CustomPresetDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CMp3CustomPresetDlg::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
}

CMp3CustomPresetDlg::~CMp3CustomPresetDlg() = default;

void CMp3CustomPresetDlg::OnInitDialog()
{
  // Selected before the signal is connected, so opening the dialog does not write to m_nBitrate.
  // For a rate outside the list, say 100, findData gives -1: nothing is selected and the 100 stays
  // until the user picks an entry.
  m_pBitrate->setCurrentIndex(m_pBitrate->findData(m_nBitrate));
  connect(m_pBitrate, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0)
      m_nBitrate = m_pBitrate->itemData(index).toInt();
  });
}

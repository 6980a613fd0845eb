/*
 * Edits m_nRoutes through two lists: one picks an output channel, the other the sample channel it
 * plays. A new output row makes ShowRoute select that output's stored route, and a new sample row
 * is written straight into the route of the current output. The routes therefore change while the
 * dialog is open, before OK or Cancel, so a caller that must keep the old ones on Cancel needs its
 * own copy.
 */
#include "app/AudioOutRoutingDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

CAudioOutRoutingDlg::CAudioOutRoutingDlg(QWidget* parent)
    : CDialog(parent), m_pSampleChannels(new QListWidget(this)), m_pDeviceName(new QLineEdit(this)),
      m_pOutputChannels(new QListWidget(this))
{
  m_szChannelNames.fill(" ");
  // -1 stands for no channel; the array has no initialiser of its own, so without this the routes
  // would start undefined.
  m_nRoutes.fill(-1);
  setWindowTitle(QStringLiteral("Audio out routing"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pSampleChannels, kSampleChannelsId);
  SetControlId(m_pDeviceName, kDeviceNameId);
  SetControlId(m_pOutputChannels, kOutputChannelsId);
  m_pDeviceName->setReadOnly(true);

  auto* outputs = new QGroupBox(QStringLiteral("Audio out channels"), this);
  auto* outputsLayout = new QVBoxLayout(outputs);
  outputsLayout->addWidget(m_pDeviceName);
  outputsLayout->addWidget(m_pOutputChannels);
  auto* grid = new QGridLayout;
  grid->addWidget(outputs, 0, 0, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("->"), this), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Sample channels"), this), 0, 2);
  grid->addWidget(m_pSampleChannels, 1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
  SetControlId(reset, kResetId);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDialog::reject);
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

CAudioOutRoutingDlg::~CAudioOutRoutingDlg() = default;

void CAudioOutRoutingDlg::OnInitDialog()
{
  // The name array holds 16 entries, so a count of 20 shows 16 outputs and a negative count shows
  // none.
  const int count = std::clamp(m_nChannelCount, 0, kChannels);
  for (int i = 0; i < count; ++i)
    m_pOutputChannels->addItem(QString::fromStdString(m_szChannelNames[static_cast<size_t>(i)].substr(0, kNameLength - 1)));
  m_pDeviceName->setText(QString::fromStdString(m_szDeviceName.substr(0, kNameLength - 1)));
  m_pSampleChannels->addItem(QStringLiteral("Left/Mono1"));
  m_pSampleChannels->addItem(QStringLiteral("Right/Mono2"));
  // The row number is the channel number, so rows 0 to 15 are channels and "None" must come right
  // after them to land on kNoneItem, 16.
  for (int i = 2; i <= 15; ++i)
    m_pSampleChannels->addItem(QString::number(i));
  m_pSampleChannels->addItem(QStringLiteral("None"));
  m_pOutputChannels->setCurrentRow(0);
  // On opening a route of none selects nothing; later it selects "None".
  const int first = m_nRoutes[0];
  // Both rows are set before the handlers below are connected, so opening the dialog writes no
  // route.
  m_pSampleChannels->setCurrentRow(first >= 0 && first < kNoneItem ? first : -1);

  connect(m_pOutputChannels, &QListWidget::currentRowChanged, this, [this](int) { ShowRoute(); });
  // ShowRoute selects the item of the stored route, so the write-back
  // it causes stores the same value.
  connect(m_pSampleChannels, &QListWidget::currentRowChanged, this, [this](int k) {
    const int output = m_pOutputChannels->currentRow();
    if (output < 0 || output >= kChannels || k < 0)
      return;
    m_nRoutes[static_cast<size_t>(output)] = k == kNoneItem ? -1 : k;
  });
}

void CAudioOutRoutingDlg::ShowRoute()
{
  const int output = m_pOutputChannels->currentRow();
  if (output < 0 || output >= kChannels)
    return;
  const int route = m_nRoutes[static_cast<size_t>(output)];
  m_pSampleChannels->setCurrentRow(route >= 0 && route < kNoneItem ? route : kNoneItem);
}

void CAudioOutRoutingDlg::OnReset()
{
  m_nRoutes.fill(-1);
  m_nRoutes[0] = 0;
  m_nRoutes[1] = 1;
  // Only the selected output needs a refresh here, since the others read their route when they are
  // selected.
  ShowRoute();
}

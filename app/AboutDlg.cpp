/*
 * Builds a fixed column of labels around the link and an OK button. The constructor makes and
 * places the widgets; the version, the notice and the link get their contents in OnInitDialog, so
 * before the dialog is initialised those three are blank.
 */
#include "app/AboutDlg.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/HyperlinkStatic.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "state/Version.h"

// The size in pixels follows from a font base of 6 x 13, a dialog unit being a quarter of the
// width and an eighth of the height: 262 * 6 / 4 = 393, and 257 * 13 / 8 = 417.6, rounded to 418.
CAboutDlg::CAboutDlg(QWidget* parent)
    : CDialog(parent), m_pLink(new CHyperlinkStatic(this)), m_pVersion(new QLabel(this)),
      m_pNotice(new QLabel(this))
{
  setWindowTitle(QStringLiteral("About Quorvane"));
  SetControlId(this, IDD_ABOUTBOX);
  // 262 x 257 dialog units of the program's dialog font.
  resize(393, 418);

  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(QStringLiteral(":/icons/quorvane.svg")).pixmap(48, 48));
  auto* name = new QLabel(QStringLiteral("QUORVANE"), this);
  QFont bold = name->font();
  bold.setBold(true);
  // Relative to the label's own font, so the heading grows with it: 10 points become 16.
  bold.setPointSizeF(bold.pointSizeF() * 1.6);
  name->setFont(bold);

  SetControlId(m_pVersion, IDC_ABOUT_VERSION);
  SetControlId(m_pNotice, IDC_ABOUT_NOTICE);
  SetControlId(m_pLink, IDC_ABOUT_LINK);
  m_pNotice->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);

  auto* layout = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(icon);
  // The stretch of 1 gives the name all the spare width, which keeps the icon at the left edge.
  head->addWidget(name, 1);
  layout->addLayout(head);
  layout->addWidget(m_pVersion);
  layout->addWidget(m_pNotice);
  layout->addSpacing(12);
  layout->addWidget(new QLabel(QStringLiteral("News, download, last release:"), this));
  layout->addWidget(m_pLink);
  // Takes up spare height, so that the Qt line and the button stay at the bottom.
  layout->addStretch(1);
  layout->addWidget(
      new QLabel(QStringLiteral("Built with Qt %1.").arg(QString::fromLatin1(qVersion())), this));
  layout->addWidget(buttons);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::OnInitDialog()
{
  m_pVersion->setText(QStringLiteral("Version: %1").arg(QString::fromLatin1(kQuorvaneVersion)));
  m_pNotice->setText(
      QStringLiteral("An audio editor for Linux: open, edit, process, analyse and play sound files."));
  // One string serves as the label's text and as the link's target, so the two cannot differ.
  const QString url = QString::fromUtf8(res::LoadString(res::IDS_WEBSITE_URL));
  m_pLink->setText(url);
  m_pLink->SetUrl(url);
  m_pLink->SetUseToolTip(true);
  m_pLink->SetToolTipText(QStringLiteral("Help, last versions, contact, manual..."));
  m_pLink->SetToolTipBkColor(RGB(255, 255, 255));
  m_pLink->SetToolTipTextColor(RGB(0, 0, 0));
}

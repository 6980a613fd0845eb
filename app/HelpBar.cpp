/*
 * Fills the help bar with a caption and a web link whose text and target are the same string
 * resource. The controls are made in OnInitDialogBar, not in the constructor, so GetLink returns
 * null until that has run.
 */
#include "app/HelpBar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/HyperlinkStatic.h"
#include "res/Resource.h"
#include "res/Strings.h"

CHelpBar::CHelpBar(QWidget* parent) : CDialogBar(parent)
{
  setWindowTitle(QStringLiteral("Help"));
}

CHelpBar::~CHelpBar() = default;

bool CHelpBar::OnInitDialogBar(QWidget* form)
{
  auto* layout = new QHBoxLayout(form);
  layout->setContentsMargins(4, 0, 4, 0);
  auto* text = new QLabel(QStringLiteral("Help and news on the web:"), form);
  m_pLink = new CHyperlinkStatic(form);
  SetControlId(m_pLink, IDC_HELPBAR_LINK);
  layout->addWidget(text);
  // Being in the form's layout makes the link a child of the form, which deletes it; m_pLink only
  // refers to it.
  layout->addWidget(m_pLink);
  const QString url = QString::fromUtf8(res::LoadString(res::IDS_WEBSITE_URL));
  m_pLink->setText(url);
  m_pLink->SetUrl(url);
  m_pLink->SetUseToolTip(true);
  m_pLink->SetToolTipText(QStringLiteral("Help, last versions, contact, manual..."));
  m_pLink->SetToolTipBkColor(RGB(255, 255, 255));
  m_pLink->SetToolTipTextColor(RGB(0, 0, 0));
  // 225 x 16 dialog units.
  form->setMinimumSize(338, 26);
  return true;
}

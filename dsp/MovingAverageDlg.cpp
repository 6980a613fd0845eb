/*
 * Asks for the window length of the moving average: OnInitDialog shows m_nCount, and OnOK replaces
 * it only with a readable whole number of at least 1.
 */
#include "dsp/MovingAverageDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>

#include "dsp/DialogText.h"
#include "res/Strings.h"

using namespace dspdlg;

CMovingAverageDlg::CMovingAverageDlg(QWidget* parent) : CDialog(parent), m_pCount(Edit(this, kCountId))
{
  setWindowTitle(QStringLiteral("Moving average filter"));
  SetControlId(this, kTemplateId);
  auto* grid = new QGridLayout(this);
  auto* value = new QGroupBox(QStringLiteral("Value"), this);
  auto* v = new QGridLayout(value);
  v->addWidget(Label(this, "Average on"), 0, 0);
  v->addWidget(m_pCount, 0, 1);
  v->addWidget(Label(this, "Sample"), 0, 2);
  grid->addWidget(value, 0, 0);
  AddButtons(this, grid, 1, 1);
}

CMovingAverageDlg::~CMovingAverageDlg() = default;

void CMovingAverageDlg::OnInitDialog()
{
  // Shown unchecked: a preset below 1 appears as it is and is refused if confirmed.
  m_pCount->setText(FormatInt(m_nCount));
}

bool CMovingAverageDlg::OnOK()
{
  int count = 0;
  // A count of 0 averages over nothing: the filter would refuse it.
  if (!ReadInt(m_pCount, count) || count < 1) {
    Refuse("Value error");
    return false;
  }
  // Reached only after both tests pass, so a refused entry leaves the earlier count in place.
  m_nCount = count;
  return true;
}

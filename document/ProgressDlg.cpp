/*
 * Shows a borderless bar that is painted by hand while the calling thread is busy. Create sizes,
 * shows, places and paints the window once; after that the working object calls the static
 * ProgressCallback, whose context pointer leads back to the dialog. PercentOf turns the fraction
 * into a whole percent, and the bar is repainted only when that percent changes.
 */
#include "document/ProgressDlg.h"

#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_pBar(new QProgressBar(this))
{
  setObjectName(QString::number(kTemplateId));
  // A thin border instead of a caption.
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(6, 6, 6, 6);
  m_pBar->setObjectName(QString::number(kBarId));
  m_pBar->setRange(0, 100);
  m_pBar->setValue(0);
  m_pBar->setTextVisible(false);
  m_pBar->setMinimumWidth(240);
  inner->addWidget(m_pBar);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::AddCancel(std::function<void()> onCancel)
{
  // There is at most one Cancel button: a second call returns here and its onCancel is dropped.
  if (m_pCancel)
    return;
  m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_pCancel->setObjectName(QStringLiteral("2"));  // IDCANCEL
  connect(m_pCancel, &QPushButton::clicked, this, [this, onCancel = std::move(onCancel)] {
    // Greyed before onCancel runs, so the button takes one click only, even when the callback is
    // slow. An empty callback still greys it.
    m_pCancel->setEnabled(false);
    if (onCancel)
      onCancel();
  });
  if (auto* frame = findChild<QFrame*>())
    if (auto* inner = qobject_cast<QVBoxLayout*>(frame->layout()))
      inner->addWidget(m_pCancel, 0, Qt::AlignHCenter);
}

bool CProgressDlg::Create()
{
  adjustSize();
  show();
  // Placed once shown: the window system gives the size it really has.
  PlaceOnParent();
  repaint();
  return true;
}

void CProgressDlg::PlaceOnParent()
{
  QWidget* parent = parentWidget();
  if (!parent)
    return;
  const QRect owner = parent->window()->frameGeometry();
  const QRect self = frameGeometry();
  // With the owner at left 100 and 800 wide this gives (100 + 100 + 800) / 2 = 500; a dialog 240
  // wide then starts at x = 500 - 120 = 380.
  const int centre = (owner.left() + owner.left() + owner.width()) / 2;
  const int middle = (owner.top() + owner.top() + owner.height()) / 2;
  move(centre - self.width() / 2, middle);
}

int CProgressDlg::PercentOf(float fraction)
{
  if (std::isnan(fraction))
    return 0;
  // Multiplied as double so that the product is not rounded up to the next percent: 0.999 gives
  // 99, not 100. The clamp below must come before the cast, because converting a double outside
  // the int range is undefined; an infinite fraction ends at a limit of int.
  const double percent = std::trunc(static_cast<double>(fraction) * 100.0);
  return static_cast<int>(std::clamp(percent, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

void CProgressDlg::ProgressCallback(float fraction, void* context)
{
  auto* dialog = static_cast<CProgressDlg*>(context);
  if (!dialog)
    return;
  QProgressBar* bar = dialog->m_pBar;
  const int value = std::clamp(PercentOf(fraction), bar->minimum(), bar->maximum());
  // Many reports fall on the same percent, for example 0.501 and 0.509 both give 50; only a new
  // value costs a repaint.
  if (value == bar->value())
    return;
  bar->setValue(value);
  bar->repaint();
}

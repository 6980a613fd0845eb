/*
 * Draws a label as a link and opens its address on a click. Mouse events set two flags, hover and
 * visited, from which GetTextColor picks the text colour. Each change of flag or tool-tip setting
 * ends in UpdateColors, which rebuilds the one style sheet holding the text and tool-tip colours.
 * Addresses leave through OpenUrl, which asks the opener shared by the whole process and falls
 * back to the desktop's handler when none is installed.
 */
#include "app/HyperlinkStatic.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {

std::function<bool(const QUrl&)>& Opener()
{
  // Built on first use, so an opener can be installed during start-up whatever the initialization
  // order of other files.
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

} // namespace

void CHyperlinkStatic::SetUrlOpener(std::function<bool(const QUrl&)> opener)
{
  Opener() = std::move(opener);
}

bool CHyperlinkStatic::OpenUrl(const QUrl& url)
{
  if (Opener())
    return Opener()(url);
  return QDesktopServices::openUrl(url);
}

CHyperlinkStatic::CHyperlinkStatic(QWidget* parent) : QLabel(parent), m_hLinkCursor(Qt::PointingHandCursor)
{
  m_fontUnderline = font();
  m_fontUnderline.setUnderline(true);
  setFont(m_fontUnderline);
  setCursor(m_hLinkCursor);
  // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
  // keep the hover state current.
  setMouseTracking(true);
  setAutoFillBackground(false);
  setTextFormat(Qt::PlainText);
  UpdateColors();
}

CHyperlinkStatic::~CHyperlinkStatic() = default;

void CHyperlinkStatic::SetUseToolTip(bool use)
{
  m_bToolTip = use ? 1 : 0;
  UpdateToolTip();
}

void CHyperlinkStatic::SetToolTipText(const QString& text)
{
  // The text is not kept while tool tips are off, so SetUseToolTip(true) has to come first.
  if (!m_bToolTip)
    return;
  m_strToolTip = text;
  UpdateToolTip();
}

void CHyperlinkStatic::SetToolTipBkColor(COLORREF color)
{
  m_crToolTipBack = color;
  UpdateToolTip();
}

void CHyperlinkStatic::SetToolTipTextColor(COLORREF color)
{
  m_crToolTipText = color;
  UpdateToolTip();
}

void CHyperlinkStatic::UpdateToolTip()
{
  setToolTip(m_bToolTip ? m_strToolTip : QString());
  UpdateColors();
}

COLORREF CHyperlinkStatic::GetTextColor() const
{
  // Visited wins over hover: a clicked link no longer turns to the hover colour.
  if (m_bVisited)
    return m_crVisited;
  return m_bHover ? m_crHover : m_crLink;
}

void CHyperlinkStatic::UpdateColors()
{
  // One style sheet for the text and the tool tip: a style sheet on the
  // widget would otherwise override a palette colour.
  setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; } "
                               "QToolTip { color: %2; background-color: %3; }")
                    .arg(ToQColor(GetTextColor()).name(), ToQColor(m_crToolTipText).name(),
                         ToQColor(m_crToolTipBack).name()));
  update();
}

void CHyperlinkStatic::SetHover(bool hover)
{
  // Runs for every mouse move; returning here avoids rebuilding the style sheet when nothing
  // changed.
  if (static_cast<bool>(m_bHover) == hover)
    return;
  m_bHover = hover ? 1 : 0;
  UpdateColors();
  repaint();
}

void CHyperlinkStatic::enterEvent(QEnterEvent* event)
{
  QLabel::enterEvent(event);
  SetHover(true);
}

void CHyperlinkStatic::leaveEvent(QEvent* event)
{
  QLabel::leaveEvent(event);
  SetHover(false);
}

void CHyperlinkStatic::mouseMoveEvent(QMouseEvent* event)
{
  QLabel::mouseMoveEvent(event);
  SetHover(rect().contains(event->position().toPoint()));
}

void CHyperlinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the label and released outside does not count as a click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
    return;
  if (!m_strUrl.isEmpty()) {
    const QUrl url(m_strUrl);
    OpenUrl(url);
  }
  m_bVisited = 1;
  UpdateColors();
}

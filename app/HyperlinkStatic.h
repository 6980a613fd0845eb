#pragma once

// A text that behaves like a web link: underlined, a hand cursor, blue, red
// while the mouse is over it, dark blue once clicked (for the rest of its
// life), a tool tip, and a click opens its address with the desktop's
// handler. The result of opening is not reported; a link without an
// address opens nothing.
//
// Thread: UI only.

#include <QCursor>
#include <QFont>
#include <QLabel>
#include <functional>

#include "app/Colors.h"

class QUrl;

class CHyperlinkStatic : public QLabel {
  Q_OBJECT

public:
  explicit CHyperlinkStatic(QWidget* parent = nullptr);
  ~CHyperlinkStatic() override;

  void SetUrl(const QString& url) { m_strUrl = url; }
  const QString& GetUrl() const { return m_strUrl; }
  void SetUseToolTip(bool use);
  void SetToolTipText(const QString& text);
  void SetToolTipBkColor(COLORREF color);
  void SetToolTipTextColor(COLORREF color);

  bool IsHover() const { return m_bHover; }
  bool IsVisited() const { return m_bVisited; }
  // The colour the text is drawn in now.
  COLORREF GetTextColor() const;

  // What opens an address (the desktop's handler by default); tests
  // install their own. An empty function restores the default.
  static void SetUrlOpener(std::function<bool(const QUrl&)> opener);
  // Opens an address with the opener; every web page of the program goes
  // through it.
  static bool OpenUrl(const QUrl& url);

  uint8_t m_bToolTip = 0;
  uint8_t m_bHover = 0;
  uint8_t m_bVisited = 0;
  QCursor m_hLinkCursor;
  QFont m_fontUnderline;
  QString m_strToolTip;
  QString m_strUrl;
  COLORREF m_crHover = RGB(255, 0, 0);
  COLORREF m_crLink = RGB(0, 0, 255);
  COLORREF m_crVisited = RGB(5, 34, 143);
  COLORREF m_crToolTipBack = RGB(255, 255, 224);
  COLORREF m_crToolTipText = RGB(0, 0, 0);

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void SetHover(bool hover);
  void UpdateColors();
  void UpdateToolTip();
};

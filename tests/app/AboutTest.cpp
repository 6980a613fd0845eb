/*
 * Drives the About box, the help bar and the link control through real Qt events and compares what
 * they show with the string resources. The first two tests start the whole application through the
 * harness, the others build a bare CHyperlinkStatic. Pointer input is made by Click, Enter and
 * Leave, and DrawnIn checks the pixels as well as the reported colour. The opener of links is
 * shared static state, so tests that click install CUrlLog before the click.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "app/AboutDlg.h"
#include "app/HelpBar.h"
#include "app/HyperlinkStatic.h"
#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "tests/app/support/AppHarness.h"

namespace {

// sendEvent delivers both events before it returns, so callers can check the effect at once. The
// position is in the widget's own coordinates. The release names the left button as its cause but
// reports no button as still held.
void Click(QWidget* widget, QPoint at)
{
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void Enter(QWidget* widget)
{
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget)
{
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(widget, &leave);
}

// Some pixel of the rendered text has roughly this colour.
bool DrawnIn(QWidget* widget, QColor colour)
{
  // grab renders the widget into an image, so the check covers the painting and not just the
  // stored colour.
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The tolerance of 40 per channel lets smoothed glyph edges count: for blue (0, 0, 255) a
      // pixel of (30, 30, 230) matches, while (60, 60, 255) does not.
      if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
          std::abs(c.blue() - colour.blue()) < 40)
        return true;
    }
  return false;
}

// Replaces the opener with one that records the address and reports success, so no browser starts.
// The lambda holds this object's address, so the destructor must put an empty opener back before
// the log goes away.
struct CUrlLog {
  CUrlLog()
  {
    CHyperlinkStatic::SetUrlOpener([this](const QUrl& url) {
      m_Opened.push_back(url.toString());
      return true;
    });
  }
  ~CUrlLog() { CHyperlinkStatic::SetUrlOpener({}); }
  QStringList m_Opened;
};

} // namespace

TEST(About, TheAboutBoxShowsTheVersionAndTheProjectsLink)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  QString title, version, url, tip;
  app.OnDialog([&](QDialog& dialog) {
    auto* about = qobject_cast<CAboutDlg*>(&dialog);
    if (!about)
      return 0;
    // The values are copied out here and compared after the command has returned, when the dialog
    // may be gone.
    title = about->windowTitle();
    version = about->GetDlgItem<QLabel>(IDC_ABOUT_VERSION)->text();
    url = about->GetLink()->GetUrl();
    tip = about->GetLink()->toolTip();
    EXPECT_EQ(about->GetDlgItem(IDC_ABOUT_LINK), about->GetLink());
    EXPECT_FALSE(about->GetDlgItem<QLabel>(IDC_ABOUT_NOTICE)->text().isEmpty());
    about->ClickOk();
    return about->result();
  });
  ASSERT_TRUE(app.Trigger(ID_APP_ABOUT));
  EXPECT_EQ(title, "About Quorvane");
  EXPECT_EQ(version, "Version: 1.3.0.0");
  EXPECT_EQ(url, QString::fromUtf8(res::LoadString(res::IDS_WEBSITE_URL)));
  EXPECT_EQ(tip, "Help, last versions, contact, manual...");
}

TEST(About, TheHelpBarLinksToTheSameAddress)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CHelpBar* bar = app.Frame()->GetHelpBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetDlgCtrlID(), IDD_HELP_BAR);
  auto* link = qobject_cast<CHyperlinkStatic*>(bar->GetDlgItem(IDC_HELPBAR_LINK));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetUrl(), QString::fromUtf8(res::LoadString(res::IDS_WEBSITE_URL)));
  EXPECT_EQ(link->toolTip(), "Help, last versions, contact, manual...");
}

TEST(Hyperlink, TheLinkTurnsRedUnderTheMouseAndBlueAgainAfter)
{
  CHyperlinkStatic link;
  link.setText("https://quorvane.example/");
  link.resize(240, 24);
  link.show();
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link.GetTextColor(), RGB(0, 0, 255));
  EXPECT_TRUE(DrawnIn(&link, QColor(0, 0, 255)));
  Enter(&link);
  EXPECT_TRUE(link.IsHover());
  EXPECT_EQ(link.GetTextColor(), RGB(255, 0, 0));
  EXPECT_TRUE(DrawnIn(&link, QColor(255, 0, 0)));
  Leave(&link);
  EXPECT_EQ(link.GetTextColor(), RGB(0, 0, 255));
}

TEST(Hyperlink, AClickOpensTheAddressAndTheLinkStaysVisited)
{
  CUrlLog log;
  CHyperlinkStatic link;
  link.setText("link");
  link.resize(100, 20);
  link.SetUrl("https://quorvane.example/news");
  link.show();
  Enter(&link);
  Click(&link, QPoint(5, 5));
  EXPECT_EQ(log.m_Opened, QStringList{"https://quorvane.example/news"});
  EXPECT_TRUE(link.IsVisited());
  EXPECT_EQ(link.GetTextColor(), RGB(5, 34, 143)) << "visited wins over hover";
  Leave(&link);
  EXPECT_EQ(link.GetTextColor(), RGB(5, 34, 143));
  EXPECT_TRUE(DrawnIn(&link, QColor(5, 34, 143)));
}

TEST(Hyperlink, ALinkWithoutAnAddressOpensNothing)
{
  CUrlLog log;
  CHyperlinkStatic link;
  link.setText("link");
  link.resize(100, 20);
  link.show();
  // SetUrl was not called, so the link has a text but no address.
  Click(&link, QPoint(5, 5));
  EXPECT_TRUE(log.m_Opened.isEmpty());
  Click(&link, QPoint(500, 5));
  EXPECT_TRUE(log.m_Opened.isEmpty()) << "a release outside the link is no click";
}

TEST(Hyperlink, TheToolTipIsShownOnlyWhenSwitchedOn)
{
  CHyperlinkStatic link;
  link.SetToolTipText("ignored while off");
  EXPECT_TRUE(link.toolTip().isEmpty());
  // The text given while tips were off left toolTip() empty, so a new one is set after the switch.
  link.SetUseToolTip(true);
  link.SetToolTipText("Help");
  link.SetToolTipBkColor(RGB(255, 255, 255));
  link.SetToolTipTextColor(RGB(0, 0, 0));
  EXPECT_EQ(link.toolTip(), "Help");
  EXPECT_TRUE(link.styleSheet().contains("QToolTip { color: #000000; background-color: #ffffff; }"));
}

// The driver report command: it offers the report's default name and
// text filter, writes the report where the user chose, and writes nothing
// when the user cancels.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <filesystem>

#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"

namespace {

TEST(AsioTestFile, WritesTheReportWhereTheUserChose)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The name differs from the default one, so finding the report here shows that the user's choice
  // was used.
  const std::string path = app.File("chosen report.txt");
  QStringList filters;
  QStringList offered;
  // The hook stands in for the user: it notes what the dialog offers, then picks the path and
  // accepts.
  app.OnDialog([&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return static_cast<int>(QDialog::Rejected);
    filters = files->nameFilters();
    offered = files->selectedFiles();
    files->selectFile(QString::fromStdString(path));
    // The qualified call skips QFileDialog's own accept and the checks it makes on the chosen
    // file, and just closes the dialog as accepted.
    files->QDialog::accept();
    return static_cast<int>(QDialog::Accepted);
  });
  ASSERT_TRUE(app.Trigger(ID_ASIO_TEST_FILE));
  EXPECT_EQ(app.DialogCount(), 1);
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters.front(), QStringLiteral("Text file (*.txt)"));
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_TRUE(offered.front().endsWith(QStringLiteral("Quorvane ASIO test.txt"))) << offered.front().toStdString();
  const std::string text = app.ReadText("chosen report.txt");
  // rfind from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(text.rfind("Quorvane ASIO test file:\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nBuffer pref size: 0\n"), std::string::npos) << "nothing opened yet: zeros";
  EXPECT_TRUE(app.MessageBoxes().empty());
}

TEST(AsioTestFile, CancelWritesNothing)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // No hook is set here, and the harness then ends the dialog without accepting it, which is the
  // cancel.
  ASSERT_TRUE(app.Trigger(ID_ASIO_TEST_FILE));
  EXPECT_EQ(app.DialogCount(), 1);
  // The default name is the one a report would get if the cancel were ignored.
  EXPECT_FALSE(std::filesystem::exists(app.File("Quorvane ASIO test.txt")));
  EXPECT_TRUE(app.MessageBoxes().empty());
}

} // namespace

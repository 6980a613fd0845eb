// MIDI remote control in the whole application. A virtual output port of
// the test's own RtMidi client on the shared JACK server is a MIDI source;
// named in quorvane.cfg it is opened once the window exists, and its
// Control Changes play (the bytes reach ALSA's file device), stop, toggle
// recording, move to the next window and set the master volume with the
// slider following; a Note On does nothing; two commands on one controller
// act in table order. The configuration dialog opens the source and saves
// MidiInOpen, and refuses controller numbers outside 0..255.

#include <RtMidi.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/MainFrame.h"
#include "app/MasterVolumeBar.h"
#include "app/MidiConfigurationDlg.h"
#include "app/VuMeterBar.h"
#include "document/QuorvaneDoc.h"
#include "framework/CmdTarget.h"
#include "platform/MidiIn.h"
#include "platform/Numbers.h"
#include "platform/PcmInput.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/JackServer.h"

namespace {

template <typename Condition> bool RunUntil(Condition condition, int limitMs = 5000)
{
  for (int waited = 0; waited < limitMs && !condition(); waited += 5) {
    test::CAppHarness::ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

void Settle(int ms = 200)
{
  RunUntil([] { return false; }, ms);
}

// Maps a handler into a target's own command map (MapCommand is for the
// target itself; the test stands in for a handler another part adds).
struct CommandMapper : CCmdTarget {
  static void Map(CCmdTarget& target, unsigned id, std::function<void()> handler)
  {
    auto map = &CommandMapper::MapCommand;
    (target.*map)(id, std::move(handler));
  }
};

size_t FileSize(const std::string& path)
{
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<size_t>(size);
}

class MidiRemoteTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server";
    m_strPcm = m_App.File("out.raw");
    m_pOut = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "quorvane-remote");
    m_pOut->openVirtualPort("ctl");
    for (int i = 0; i < 100 && m_nSource < 0; ++i) {
      const auto names = platform::ListMidiInputs();
      for (size_t n = 0; n < names.size(); ++n)
        if (names[n] == "quorvane-remote:ctl")
          m_nSource = static_cast<int>(n);
      if (m_nSource < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(m_nSource, 0) << "the test's port is not listed";
    ASSERT_LT(m_nSource, 16);
    m_strSound = m_App.File("t.wav");
    ASSERT_TRUE(
        test::RunSox({"-n", "-r", "44100", "-c", "2", "-b", "16", m_strSound, "synth", "3", "sine", "440"}));
    m_strOther = m_App.File("u.wav");
    ASSERT_TRUE(
        test::RunSox({"-n", "-r", "44100", "-c", "1", "-b", "16", m_strOther, "synth", "1", "sine", "660"}));
  }
  void TearDown() override
  {
    m_App.Close();
    unsetenv("QUORVANE_TEST_PCM_OUT");
  }

  // quorvane.cfg naming the test's source in slot 0, plus more lines.
  std::string Config(const std::string& general = "", const std::string& commands = "") const
  {
    return "[General]\nGeneralVolume=0.2500000\n" + general +
           "[MidiIn]\nMidiInOpen00=" + std::to_string(m_nSource) + "\n[MidiInCommand]\n" + commands;
  }
  bool Start(const std::string& cfg)
  {
    m_App.WriteText("quorvane.cfg", cfg);
    return m_App.StartWithDocuments();
  }
  void Send(uint8_t a, uint8_t b, uint8_t c)
  {
    std::vector<unsigned char> message = {a, b, c};
    m_pOut->sendMessage(&message);
  }
  // A JACK cycle that comes late (a loaded machine, a server that is not
  // real-time) drops the MIDI events of that cycle. A message whose effect
  // is seen is sent again after a pause long enough that the first copy
  // would long have arrived, so that a toggle is never applied twice.
  template <typename Condition> bool SendUntil(uint8_t a, uint8_t b, uint8_t c, Condition condition)
  {
    for (int attempt = 0; attempt < 4; ++attempt) {
      Send(a, b, c);
      if (RunUntil(condition, 1500))
        return true;
    }
    return false;
  }
  // JACK connects the ports a little after the input opens: the volume
  // controller is sent until it arrives.
  bool WaitConnected()
  {
    for (int i = 0; i < 40; ++i) {
      Send(0xB0, 40, 127);
      if (RunUntil([this] { return Frame()->m_fGeneralVolume.load() == 1.0f; }, 100))
        return true;
    }
    return false;
  }
  CMainFrame* Frame() const { return m_App.Frame(); }

  test::CDocumentApp m_App;
  std::unique_ptr<RtMidiOut> m_pOut;
  int m_nSource = -1;
  std::string m_strPcm;
  std::string m_strSound;
  std::string m_strOther;
};

TEST_F(MidiRemoteTest, ControlChangesDriveTransportVolumeAndWindows)
{
  // The file device writes as fast as it is fed: only this test keeps
  // its bytes, and only while it plays.
  setenv("QUORVANE_TEST_PCM_OUT", m_strPcm.c_str(), 1);
  ASSERT_TRUE(Start(Config()));
  EXPECT_TRUE(Frame()->m_bMidiInOpen[static_cast<size_t>(m_nSource)]);
  EXPECT_FALSE(Frame()->GetMidiIn(m_nSource).IsClosed());
  EXPECT_TRUE(m_App.MessageTexts().empty());
  CQuorvaneDoc* first = m_App.Open(m_strOther);
  CQuorvaneDoc* second = m_App.Open(m_strSound);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(WaitConnected()) << "no message ever arrived";
  QSlider* slider = Frame()->GetMasterVolumeBar()->GetSlider();
  EXPECT_TRUE(RunUntil([&] { return slider->value() == 0; })) << "the slider follows 127";

  ASSERT_TRUE(SendUntil(0xB0, 40, 64, [&] { return slider->value() == 50; }));
  EXPECT_NEAR(Frame()->m_fGeneralVolume.load(), 0.504f, 0.001f);

  // Play: controller 10 on channel 5 (looped, so that it plays until
  // stopped however fast the device takes the bytes).
  Frame()->m_bLoop = true;
  ASSERT_TRUE(SendUntil(0xB4, 10, 127, [&] { return Frame()->IsPlaying(); }));
  EXPECT_NE(Frame()->m_pPlayingDoc.load(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return FileSize(m_strPcm) > 4 * 44100; })) << "no bytes reached the device";
  // Stop: controller 11.
  ASSERT_TRUE(SendUntil(0xB0, 11, 127, [&] { return !Frame()->IsPlaying(); }));
  Frame()->m_pAudioOutput->Stop();
  // A Note On with data 10 is not a command.
  Send(0x94, 10, 100);
  Settle();
  EXPECT_FALSE(Frame()->IsPlaying());

  // Next window: controller 50 (posted, the MIDI thread never waits).
  QMdiArea* area = Frame()->GetMdiArea();
  QMdiSubWindow* before = area->activeSubWindow();
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(SendUntil(0xB0, 50, 1, [&] { return area->activeSubWindow() != before; }));
  EXPECT_NE(area->activeSubWindow(), nullptr);

  // Pan (41) does nothing, and neither does a controller of no row.
  const float volume = Frame()->m_fGeneralVolume.load();
  Send(0xB0, 41, 3);
  Send(0xB0, 99, 3);
  Settle();
  EXPECT_EQ(Frame()->m_fGeneralVolume.load(), volume);
  EXPECT_FALSE(Frame()->IsPlaying());
}

TEST_F(MidiRemoteTest, RecordControllerReachesTheRecordCommand)
{
  // The file capture device, so that a real recording can start.
  int input = 0;
  const auto inputs = platform::ListPcmInputs(16);
  for (size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].strName == "quorvane_in")
      input = static_cast<int>(i);
  ASSERT_TRUE(Start(Config("AudioInId=" + std::to_string(input) + "\n")));
  ASSERT_TRUE(WaitConnected());
  CCmdTarget& route = *Frame();
  int reached = 0;
  const bool handled = route.OnCmdMsg(ID_RECORD_START, CCmdTarget::EPhase::Probe, nullptr);
  if (!handled) {
    // No recorder in this build: the command's arrival is what is checked.
    CommandMapper::Map(route, ID_RECORD_START, [&] { ++reached; });
  }
  if (!handled) {
    ASSERT_TRUE(SendUntil(0xB0, 13, 127, [&] { return reached == 1; }));
    ASSERT_TRUE(SendUntil(0xB0, 13, 127, [&] { return reached == 2; }));
    return;
  }
  ASSERT_TRUE(SendUntil(0xB0, 13, 127, [&] { return Frame()->m_bRecording.load(); }))
      << "CC 13 did not start recording";
  ASSERT_TRUE(SendUntil(0xB0, 13, 127, [&] { return !Frame()->m_bRecording.load(); }))
      << "CC 13 again did not stop it";
}

TEST_F(MidiRemoteTest, PlayAndStopOnOneControllerActInThatOrder)
{
  ASSERT_TRUE(Start(Config("", "MidiCommandStop=10\n")));
  ASSERT_NE(m_App.Open(m_strSound), nullptr);
  ASSERT_TRUE(WaitConnected());
  // Looped: a Play that came last would still be playing.
  Frame()->m_bLoop = true;
  Send(0xB0, 10, 127);
  // Play opened the output (it keeps running after Stop), and Stop came
  // after it: nothing plays.
  ASSERT_TRUE(RunUntil([&] { return Frame()->m_pAudioOutput->IsRunning(); }));
  Settle();
  EXPECT_FALSE(Frame()->IsPlaying());
}

TEST_F(MidiRemoteTest, SourcesThatCannotOpenAreReportedOnceEach)
{
  ASSERT_TRUE(Start("[MidiIn]\nMidiInOpen00=15\nMidiInOpen01=99\nMidiInOpen02=-1\nMidiInOpen03=" +
                    std::to_string(m_nSource) + "\n"));
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 1u) << "15 is not there; 99 is not a device";
  EXPECT_EQ(texts[0], QStringLiteral("Unable to start midi in driver"));
  EXPECT_TRUE(Frame()->m_bMidiInOpen[static_cast<size_t>(m_nSource)]);
  EXPECT_FALSE(Frame()->m_bMidiInOpen[15]);
  ASSERT_TRUE(m_App.Close());
  // Saving names each open device in its own slot.
  const auto cfg = m_App.ReadIni("quorvane.cfg");
  for (int i = 0; i < 16; ++i) {
    const auto value = cfg.GetString("MidiIn", platform::FormatC("MidiInOpen%2.2d", i));
    ASSERT_TRUE(value.has_value()) << i;
    EXPECT_EQ(*value, std::to_string(i == m_nSource ? i : -1)) << i;
  }
}

TEST_F(MidiRemoteTest, ConfigurationDialogOpensTheSourceAndSavesIt)
{
  m_App.WriteText("quorvane.cfg", "[General]\nGeneralVolume=0.2500000\n");
  ASSERT_TRUE(m_App.StartWithDocuments());
  EXPECT_TRUE(Frame()->GetMidiIn(m_nSource).IsClosed());
  QStringList listed;
  m_App.OnDialog([&](QDialog& shown) {
    auto* dialog = qobject_cast<CMidiConfigurationDlg*>(&shown);
    if (!dialog)
      return static_cast<int>(QDialog::Rejected);
    auto* list = dialog->GetDlgItem<QListWidget>(CMidiConfigurationDlg::kDeviceListId);
    auto* combo = dialog->GetDlgItem<QComboBox>(CMidiConfigurationDlg::kCommandComboId);
    auto* edit = dialog->GetDlgItem<QLineEdit>(CMidiConfigurationDlg::kCodeEditId);
    for (int i = 0; i < list->count(); ++i)
      listed << list->item(i)->text();
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_EQ(combo->count(), 13);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    list->item(m_nSource)->setSelected(true);
    combo->setCurrentIndex(10); // MidiCommandVolume
    EXPECT_EQ(edit->text(), QStringLiteral("40"));
    edit->setText(QStringLiteral("60"));
    dialog->ClickOk();
    return dialog->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_OPTIONS_MIDI_CONFIGURATION));
  EXPECT_EQ(m_App.DialogCount(), 1);
  ASSERT_GT(listed.size(), m_nSource);
  EXPECT_EQ(listed[m_nSource], QStringLiteral("quorvane-remote:ctl"));
  EXPECT_TRUE(m_App.MessageTexts().empty());
  EXPECT_TRUE(Frame()->m_bMidiInOpen[static_cast<size_t>(m_nSource)]);
  EXPECT_EQ(Frame()->m_MidiCommands[10].nController, 60);
  // Written at once, before any exit.
  const auto cfg = m_App.ReadIni("quorvane.cfg");
  EXPECT_EQ(cfg.GetString("MidiIn", platform::FormatC("MidiInOpen%2.2d", m_nSource)).value_or(""),
            std::to_string(m_nSource));
  EXPECT_EQ(cfg.GetString("MidiInCommand", "MidiCommandVolume").value_or(""), "60");

  // The source works with the new number, and 40 no longer sets the volume.
  bool arrived = false;
  for (int i = 0; i < 40 && !arrived; ++i) {
    Send(0xB0, 60, 127);
    arrived = RunUntil([&] { return Frame()->m_fGeneralVolume.load() == 1.0f; }, 100);
  }
  ASSERT_TRUE(arrived);
  Send(0xB0, 40, 0);
  Settle();
  EXPECT_EQ(Frame()->m_fGeneralVolume.load(), 1.0f);

  // Deselected in the dialog: closed, and saved so.
  m_App.OnDialog([&](QDialog& shown) {
    auto* dialog = qobject_cast<CMidiConfigurationDlg*>(&shown);
    auto* list = dialog->GetDlgItem<QListWidget>(CMidiConfigurationDlg::kDeviceListId);
    EXPECT_TRUE(list->item(m_nSource)->isSelected());
    list->item(m_nSource)->setSelected(false);
    dialog->ClickOk();
    return dialog->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_OPTIONS_MIDI_CONFIGURATION));
  EXPECT_FALSE(Frame()->m_bMidiInOpen[static_cast<size_t>(m_nSource)]);
  EXPECT_TRUE(Frame()->GetMidiIn(m_nSource).IsClosed());
  EXPECT_EQ(
      m_App.ReadIni("quorvane.cfg").GetString("MidiIn", platform::FormatC("MidiInOpen%2.2d", m_nSource)),
      std::optional<std::string>("-1"));
}

TEST_F(MidiRemoteTest, ASourceGoneBeforeOkIsReportedByNumberAndName)
{
  ASSERT_TRUE(m_App.StartWithDocuments());
  m_App.OnDialog([&](QDialog& shown) {
    auto* dialog = qobject_cast<CMidiConfigurationDlg*>(&shown);
    auto* list = dialog->GetDlgItem<QListWidget>(CMidiConfigurationDlg::kDeviceListId);
    list->item(m_nSource)->setSelected(true);
    // The controller goes away while the dialog is open.
    m_pOut.reset();
    dialog->ClickOk();
    return dialog->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_OPTIONS_MIDI_CONFIGURATION));
  const auto texts = m_App.MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], QString::fromStdString(
                          platform::FormatC("Unable to start midi %d: quorvane-remote:ctl", m_nSource)));
  EXPECT_FALSE(Frame()->m_bMidiInOpen[static_cast<size_t>(m_nSource)]) << "it was not open before";
  EXPECT_TRUE(Frame()->GetMidiIn(m_nSource).IsClosed());
}

// Play and Play from start clear the level meter's clip indicators (a
// quiet sound, so that playing does not light them again).
TEST(MeterWithDocuments, PlayAndPlayFromStartClearTheClipIndicators)
{
  test::CDocumentApp app;
  const std::string quiet = app.File("quiet.wav");
  ASSERT_TRUE(test::RunSox(
      {"-n", "-r", "44100", "-c", "2", "-b", "16", quiet, "synth", "1", "sine", "440", "vol", "0.1"}));
  ASSERT_TRUE(app.StartWithDocuments());
  ASSERT_NE(app.Open(quiet), nullptr);
  CVuMeterBar* meter = app.Frame()->GetVuMeterBar();
  ASSERT_NE(meter, nullptr);
  for (unsigned command : {ID_TRANSPORT_PLAY, ID_TRANSPORT_PLAY_FROM_START}) {
    meter->GetMeter().m_bClip.fill(true);
    ASSERT_TRUE(app.Trigger(command)) << command;
    for (bool clip : meter->GetMeter().m_bClip)
      EXPECT_FALSE(clip) << command;
    app.Trigger(ID_TRANSPORT_STOP);
  }
  app.Frame()->m_pAudioOutput->Stop();
  EXPECT_TRUE(app.Close());
}

// The dialog on its own: reset, the range check of OK, and its rows.
TEST(MidiConfigurationDlgTest, ResetAndTheRangeCheckOfOk)
{
  std::vector<QString> boxes;
  SetMessageBoxHook([&](const CMessageBoxRequest& request) {
    boxes.push_back(request.strText);
    return IDOK;
  });
  CMidiConfigurationDlg dialog;
  dialog.m_nDeviceCount = 3;
  dialog.m_szDeviceNames = {"a", "b", "c"};
  dialog.m_bOpen[1] = true;
  dialog.m_bOpen[2] = true;
  const char* names[] = {"MidiCommandPlay",        "MidiCommandStop",       "MidiCommandPause",
                         "MidiCommandRecord",      "MidiCommandRewind",     "MidiCommandForward",
                         "MidiCommandBackToStart", "MidiCommandNextMarker", "MidiCommandPreviousMarker",
                         "MidiCommandAddMarker",   "MidiCommandVolume",     "MidiCommandPan",
                         "MidiCommandToggleWindow"};
  for (int k = 0; k < 13; ++k)
    ASSERT_TRUE(dialog.AddCommand(names[k], 70 + k));
  EXPECT_FALSE(dialog.AddCommand(nullptr, 1));
  EXPECT_FALSE(dialog.AddCommand("Negative", -1));
  EXPECT_EQ(dialog.GetCommandNumber(13), 0);
  EXPECT_EQ(dialog.GetCommandNumber(-1), 0);

  bool checked = false;
  SetDialogHook([&](QDialog& shown) {
    auto& d = static_cast<CMidiConfigurationDlg&>(shown);
    auto* list = d.GetDlgItem<QListWidget>(CMidiConfigurationDlg::kDeviceListId);
    auto* combo = d.GetDlgItem<QComboBox>(CMidiConfigurationDlg::kCommandComboId);
    auto* edit = d.GetDlgItem<QLineEdit>(CMidiConfigurationDlg::kCodeEditId);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->selectedItems().size(), 2);
    // Text that is not a number is 0; a number too large is refused.
    combo->setCurrentIndex(2);
    edit->setText(QStringLiteral("abc"));
    EXPECT_EQ(d.GetCommandNumber(2), 0);
    combo->setCurrentIndex(1);
    edit->setText(QStringLiteral("300"));
    combo->setCurrentIndex(5);
    d.ClickOk();
    EXPECT_NE(d.result(), IDOK) << "still open";
    EXPECT_EQ(combo->currentIndex(), 1) << "the offending row is selected";
    EXPECT_EQ(edit->text(), QStringLiteral("300"));
    d.OnReset();
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    d.ClickOk();
    checked = true;
    return d.result();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  SetDialogHook({});
  SetMessageBoxHook({});
  ASSERT_TRUE(checked);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], QStringLiteral("Midi command : MidiCommandStop, must be between 0 and 255"));
  const int defaults[] = {10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 50};
  for (int k = 0; k < 13; ++k)
    EXPECT_EQ(dialog.GetCommandNumber(k), defaults[k]) << names[k];
  for (bool open : dialog.m_bOpen)
    EXPECT_FALSE(open);
}

} // namespace

// The audio configuration and routing dialogs, alone and through their
// Options commands, on the ALSA devices of a per-test copy of the test
// configuration with two capture PCMs added: one reading a file (any
// rate) and one recording from the JACK dummy server (48000 Hz only).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/AudioConfigurationDlg.h"
#include "app/AudioOutRoutingDlg.h"
#include "app/MainFrame.h"
#include "platform/Ini.h"
#include "platform/PcmInput.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "tests/support/AlsaTestDevices.h"
#include "tests/support/JackServer.h"

namespace {

using Names = std::vector<std::string>;

// The texts in row order, copied so that they can be compared after the dialog has changed or
// closed.
QStringList Items(const QListWidget* list)
{
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items << list->item(i)->text();
  return items;
}

// Keeps the ALSA configuration for the tests of a suite and offers helpers to find a device and to
// run a dialog without a user. The tests need the JACK server to be there, since one capture
// device records from it.
class AudioDialogs : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server";
    // The path is kept because one test appends a device to this file and the tear-down removes
    // it.
    s_strConf = test::ExtendAlsaTestConfig("audio-dialogs", test::kCaptureTestDevices);
    ASSERT_FALSE(s_strConf.empty());
  }
  static void TearDownTestSuite() { std::remove(s_strConf.c_str()); }

  // Gives the device's position in the system's input list, which is the number the frame stores
  // as its input device, or -1 when the name is not listed. Looking it up by name keeps tests
  // independent of what other devices exist.
  static int InputIndex(const std::string& name)
  {
    const auto inputs = platform::ListPcmInputs(CAudioDriver::kMaxDevices);
    for (size_t i = 0; i < inputs.size(); ++i)
      if (inputs[i].strName == name)
        return static_cast<int>(i);
    return -1;
  }

  // Runs the dialog with inspect in place of a user; inspect's answer is
  // the dialog's result.
  template <typename Dialog> static int Run(Dialog& dialog, std::function<int(Dialog&)> inspect)
  {
    // DoModal calls this hook with the dialog shown. A dialog of another type is answered with
    // IDCANCEL and not inspected.
    SetDialogHook([&](QDialog& shown) {
      auto* d = qobject_cast<Dialog*>(&shown);
      return d ? inspect(*d) : static_cast<int>(IDCANCEL);
    });
    const int result = dialog.DoModal();
    // The hook refers to inspect, a parameter of this function, so it must be taken out before
    // returning or a later dialog would call a dead object.
    SetDialogHook({});
    return result;
  }

  static std::string s_strConf;
};

// BlockFallback inherits the set-up as well, so the path is assigned anew for each suite built on
// the fixture.
std::string AudioDialogs::s_strConf;

// A configuration dialog that lists fixed devices.
void FixedDevices(CAudioConfigurationDlg& dialog, Names outputs = {"out A", "out B", "out C"},
                  Names inputs = {"in A", "in B"})
{
  // The names are captured by value: the dialog calls these functions after this one has returned
  // and its parameters are gone.
  dialog.m_OutputDevices = [outputs] { return outputs; };
  dialog.m_InputDevices = [inputs] { return inputs; };
}

// The block sizes given to the dialog and the texts its two combos must show for them.
struct BlockCase {
  int nOutput;
  int nInput;
  const char* pszOutputShown;
  const char* pszInputShown;
};

class BlockFallback : public AudioDialogs, public testing::WithParamInterface<BlockCase> {};

TEST_P(BlockFallback, AnUnofferedBlockShowsAndStoresTheFallback)
{
  const BlockCase c = GetParam();
  CAudioConfigurationDlg dialog;
  FixedDevices(dialog);
  dialog.m_nOutputBlock = c.nOutput;
  dialog.m_nInputBlock = c.nInput;
  QString output, input;
  // The combo texts are read before OK is clicked, so they show the state on opening and can be
  // compared with what OK stores.
  ASSERT_EQ(Run<CAudioConfigurationDlg>(
                dialog,
                [&](CAudioConfigurationDlg& d) {
                  output = d.GetDlgItem<QComboBox>(CAudioConfigurationDlg::kOutputBlockId)->currentText();
                  input = d.GetDlgItem<QComboBox>(CAudioConfigurationDlg::kInputBlockId)->currentText();
                  d.ClickOk();
                  return IDOK;
                }),
            IDOK);
  EXPECT_EQ(output, QString::fromLatin1(c.pszOutputShown));
  EXPECT_EQ(input, QString::fromLatin1(c.pszInputShown));
  EXPECT_EQ(QString::number(dialog.m_nOutputBlock), output) << "what shows is what OK stores";
  EXPECT_EQ(QString::number(dialog.m_nInputBlock), input);
}

// 1000 is not offered, so the output falls back to 2048 and the input to 8192. The lists differ:
// 8192 is offered for input, but as an output block it also becomes 2048. An input of 0 is treated
// like other unknown sizes.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockFallback,
                         testing::Values(BlockCase{2048, 8192, "2048", "8192"},
                                         BlockCase{1000, 1000, "2048", "8192"}, BlockCase{96, 96, "96", "96"},
                                         BlockCase{4096, 4096, "4096", "4096"},
                                         BlockCase{8192, 0, "2048", "8192"}));

TEST_F(AudioDialogs, RatesAreOfferedAndChosenItemsStored)
{
  CAudioConfigurationDlg dialog;
  FixedDevices(dialog);
  // One rate that is offered and one that is not, to compare a matching selection with an empty
  // one.
  dialog.m_nOutputRate = 32000;
  dialog.m_nInputRate = 12345;
  QString outputShown;
  int inputIndex = 0;
  int rateItems = 0;
  Run<CAudioConfigurationDlg>(dialog, [&](CAudioConfigurationDlg& d) {
    auto* outRate = d.GetDlgItem<QComboBox>(CAudioConfigurationDlg::kOutputRateId);
    auto* inRate = d.GetDlgItem<QComboBox>(CAudioConfigurationDlg::kInputRateId);
    outputShown = outRate->currentText();
    inputIndex = inRate->currentIndex();
    rateItems = inRate->count();
    // A user's choice: the combos' activated signal.
    const int k = inRate->findText(QStringLiteral("192000"));
    inRate->setCurrentIndex(k);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so it
    // is emitted by hand for the dialog to store the value.
    emit inRate->activated(k);
    auto* inBlock = d.GetDlgItem<QComboBox>(CAudioConfigurationDlg::kInputBlockId);
    const int b = inBlock->findText(QStringLiteral("384"));
    inBlock->setCurrentIndex(b);
    emit inBlock->activated(b);
    // The box is on by default, so one click turns resampling off, which is checked below.
    d.GetDlgItem<QCheckBox>(CAudioConfigurationDlg::kResamplingId)->click();
    // Changing the row is enough here: unlike the combos, the list needs no extra signal from the
    // test.
    d.GetDlgItem<QListWidget>(CAudioConfigurationDlg::kInputListId)->setCurrentRow(1);
    d.ClickOk();
    return IDOK;
  });
  EXPECT_EQ(outputShown, QStringLiteral("32000"));
  EXPECT_EQ(inputIndex, -1) << "a rate not offered selects nothing";
  EXPECT_EQ(rateItems, 12);
  EXPECT_EQ(dialog.m_nOutputRate, 32000);
  EXPECT_EQ(dialog.m_nInputRate, 192000);
  EXPECT_EQ(dialog.m_nInputBlock, 384);
  EXPECT_FALSE(dialog.m_bRealTimeResampling);
  EXPECT_EQ(dialog.m_nInputDevice, 1);
}

TEST_F(AudioDialogs, TheAsioBoxSwitchesTheOutputListAndSelectsTheFirst)
{
  CAudioConfigurationDlg dialog;
  FixedDevices(dialog);
  // The names go in before the dialog is run, and their order is the order of the rows seen after
  // the box is ticked.
  ASSERT_TRUE(dialog.AddDeviceName(CAudioConfigurationDlg::kAsioList, "default"));
  ASSERT_TRUE(dialog.AddDeviceName(CAudioConfigurationDlg::kAsioList, "second"));
  // Row 2 exists in the output list but not among the two JACK names, so the selection cannot
  // simply be carried over when the list changes.
  dialog.m_nOutputDevice = 2;
  QStringList before, checked, unchecked;
  int rowBefore = -1, rowChecked = -1, deviceChecked = -1;
  Run<CAudioConfigurationDlg>(dialog, [&](CAudioConfigurationDlg& d) {
    auto* list = d.GetDlgItem<QListWidget>(CAudioConfigurationDlg::kOutputListId);
    before = Items(list);
    rowBefore = list->currentRow();
    // click toggles the box and emits its signals as a user's click does, so the list has been
    // refilled when the call returns.
    d.GetDlgItem<QCheckBox>(CAudioConfigurationDlg::kAsioId)->click();
    checked = Items(list);
    rowChecked = list->currentRow();
    deviceChecked = d.m_nOutputDevice;
    // The tick leaves the JACK names alone.
    d.OnTimerTick();
    EXPECT_EQ(Items(list), checked);
    d.GetDlgItem<QCheckBox>(CAudioConfigurationDlg::kAsioId)->click();
    unchecked = Items(list);
    d.ClickOk();
    return IDOK;
  });
  EXPECT_EQ(before, (QStringList{"out A", "out B", "out C"}));
  EXPECT_EQ(rowBefore, 2);
  EXPECT_EQ(checked, (QStringList{"default", "second"}));
  EXPECT_EQ(rowChecked, 0);
  EXPECT_EQ(deviceChecked, 0);
  EXPECT_EQ(unchecked, before);
  EXPECT_FALSE(dialog.m_bAsio);
  // Ticking and unticking does not bring the old choice back: device 2 became 0 at the first
  // switch and stays 0.
  EXPECT_EQ(dialog.m_nOutputDevice, 0);
}

TEST_F(AudioDialogs, AddDeviceNameRefusesEmptyNamesOtherListsAndA65th)
{
  CAudioConfigurationDlg dialog;
  // List 0 takes output names and list 2 the JACK names; 1 and 3 are refused even with a good
  // name. An empty or null name is refused for a valid list.
  EXPECT_FALSE(dialog.AddDeviceName(0, ""));
  EXPECT_FALSE(dialog.AddDeviceName(0, nullptr));
  EXPECT_FALSE(dialog.AddDeviceName(1, "name"));
  EXPECT_FALSE(dialog.AddDeviceName(3, "name"));
  // Fills the list up to its limit with distinct names, so the refusal that follows is due to the
  // count.
  for (int i = 0; i < CAudioConfigurationDlg::kMaxNames; ++i)
    ASSERT_TRUE(dialog.AddDeviceName(2, ("n" + std::to_string(i)).c_str())) << i;
  EXPECT_FALSE(dialog.AddDeviceName(2, "one too many"));
  EXPECT_EQ(dialog.m_nAsioNameCount, 64);
  // The lists are counted apart: a full list 2 does not stop list 0 from taking a name.
  EXPECT_TRUE(dialog.AddDeviceName(0, "wave"));
  EXPECT_EQ(dialog.m_nOutputNameCount, 1);
}

TEST_F(AudioDialogs, APcmAddedToTheConfigurationShowsWithinOneTick)
{
  CAudioConfigurationDlg dialog; // the system's devices
  bool inputBefore = true, inputAfter = false, outputAfter = false;
  Run<CAudioConfigurationDlg>(dialog, [&](CAudioConfigurationDlg& d) {
    auto* inputs = d.GetDlgItem<QListWidget>(CAudioConfigurationDlg::kInputListId);
    auto* outputs = d.GetDlgItem<QListWidget>(CAudioConfigurationDlg::kOutputListId);
    EXPECT_TRUE(Items(inputs).contains(QStringLiteral("File capture")));
    inputBefore = Items(inputs).contains(QStringLiteral("Added device"));
    {
      // The inner block closes the stream, so the new device is written out before the wait
      // begins. The entry stays in the file for later tests of the suite.
      std::ofstream out(s_strConf, std::ios::app);
      // The device can both play, into the null slave, and capture, from the infile, so it belongs
      // in both lists. The hint makes ALSA list it, under the description the test looks for.
      out << "pcm.quorvane_added { type file  slave.pcm null  file \"/dev/null\"  infile \"/dev/zero\"  "
             "format raw  hint { show on description \"Added device\" } }\n";
    }
    QElapsedTimer clock;
    clock.start();
    // Waits for one timer period plus half a second of slack, and stops early once both lists show
    // the device.
    while (clock.elapsed() < CAudioConfigurationDlg::kTimerMs + 500 &&
           !(Items(inputs).contains(QStringLiteral("Added device")) &&
             Items(outputs).contains(QStringLiteral("Added device")))) {
      // The hook blocks the dialog's own event loop, so the timer can fire only if events are
      // handled here.
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Read again after the loop, so a wait that ran out shows up as false.
    inputAfter = Items(inputs).contains(QStringLiteral("Added device"));
    outputAfter = Items(outputs).contains(QStringLiteral("Added device"));
    d.ClickCancel();
    return IDCANCEL;
  });
  EXPECT_FALSE(inputBefore);
  EXPECT_TRUE(inputAfter) << "the timer's refresh of the input list";
  EXPECT_TRUE(outputAfter) << "the timer's refresh of the output list";
}

TEST_F(AudioDialogs, InputRateIsKeptWhereTheDeviceTakesIt)
{
  // Starting with a text shows that an accepted rate clears the warning and does not merely leave
  // it alone.
  std::string warning = "x";
  EXPECT_EQ(CheckInputRate("quorvane_capture_file", 192000, &warning), 192000);
  EXPECT_EQ(warning, "");
}

TEST_F(AudioDialogs, InputRateTheDeviceRefusesWarnsWithItsNearestRate)
{
  std::string warning;
  // This device records from the JACK server, which runs at 48000 Hz, so 192000 is replaced by
  // that rate.
  EXPECT_EQ(CheckInputRate("quorvane_capture_paced", 192000, &warning), 48000);
  EXPECT_EQ(warning, "Warning frequency for input seems not supported, reset to 48000Hz");
  // The string still holds the warning of the call before, so this also checks that it is cleared.
  EXPECT_EQ(CheckInputRate("quorvane_capture_paced", 48000, &warning), 48000);
  EXPECT_EQ(warning, "");
}

TEST_F(AudioDialogs, InputRateOfADeviceThatDoesNotOpenFallsBackTo44100)
{
  std::string warning;
  // With no device to ask for a nearest rate the result is the fixed 44100, not the 96000 that was
  // wanted.
  EXPECT_EQ(CheckInputRate("quorvane_no_such_pcm", 96000, &warning), 44100);
  EXPECT_EQ(warning, "Warning frequency for input seems not supported, reset to 44100Hz");
}

TEST_F(AudioDialogs, RoutingListsSixteenAndStoresNoneAndReset)
{
  CAudioOutRoutingDlg dialog;
  // More channels than the dialog has rows for, to check that the list is cut at 16. Names are
  // filled in for just the rows that exist.
  dialog.m_nChannelCount = 40;
  for (int i = 0; i < CAudioOutRoutingDlg::kChannels; ++i)
    dialog.m_szChannelNames[static_cast<size_t>(i)] = "out_" + std::to_string(i + 1);
  dialog.m_szDeviceName = "server";
  dialog.m_nRoutes.fill(-1);
  // Output 1 starts on sample channel 3 and the others on -1, so a route shown for the wrong
  // output would be noticed.
  dialog.m_nRoutes[1] = 3;
  QStringList outputs, samples;
  // The starting values differ from the expected ones, so a hook that never ran cannot pass the
  // test.
  int firstSelected = 0, afterSelectingOne = -1, afterReset = -1;
  std::array<int, 16> afterNone{};
  Run<CAudioOutRoutingDlg>(dialog, [&](CAudioOutRoutingDlg& d) {
    auto* out = d.GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kOutputChannelsId);
    auto* in = d.GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kSampleChannelsId);
    outputs = Items(out);
    samples = Items(in);
    firstSelected = in->currentRow();
    // Selecting an output makes the sample list show that output's route, here 3.
    out->setCurrentRow(1);
    afterSelectingOne = in->currentRow();
    // Choosing a sample row stores it for the output selected at that moment, so the output has to
    // be selected first. The None row is 16 but is stored as -1.
    in->setCurrentRow(CAudioOutRoutingDlg::kNoneItem);
    out->setCurrentRow(5);
    in->setCurrentRow(15);
    // A copy is needed because the reset that follows overwrites the routes.
    afterNone = d.m_nRoutes;
    // Reset sends outputs 0 and 1 to channels 0 and 1 and the others to none. Output 5 stays
    // selected, so its list row moves from 15 to None.
    d.GetDlgItem<QPushButton>(CAudioOutRoutingDlg::kResetId)->click();
    afterReset = in->currentRow(); // output 5 selected: none
    // A change made after the reset, to check that OK stores it together with the reset routes.
    out->setCurrentRow(2);
    in->setCurrentRow(0);
    d.ClickOk();
    return IDOK;
  });
  ASSERT_EQ(outputs.size(), 16) << "at most 16 outputs";
  EXPECT_EQ(outputs.front(), QStringLiteral("out_1"));
  EXPECT_EQ(outputs.back(), QStringLiteral("out_16"));
  ASSERT_EQ(samples.size(), 17);
  EXPECT_EQ(samples[0], QStringLiteral("Left/Mono1"));
  EXPECT_EQ(samples[1], QStringLiteral("Right/Mono2"));
  EXPECT_EQ(samples[2], QStringLiteral("2"));
  EXPECT_EQ(samples[15], QStringLiteral("15"));
  EXPECT_EQ(samples[16], QStringLiteral("None"));
  // The same stored value looks different later: on opening no row is selected, while after the
  // reset -1 is shown as the None row.
  EXPECT_EQ(firstSelected, -1) << "route -1 selects nothing when the dialog opens";
  EXPECT_EQ(afterSelectingOne, 3);
  EXPECT_EQ(afterNone[1], -1) << "None stores -1";
  EXPECT_EQ(afterNone[5], 15);
  EXPECT_EQ(afterReset, CAudioOutRoutingDlg::kNoneItem);
  // The reset values 0 and 1, then output 2 on channel 0 from the last change, and -1 for the
  // rest.
  std::array<int, 16> expected;
  expected.fill(-1);
  expected[0] = 0;
  expected[1] = 1;
  expected[2] = 0;
  EXPECT_EQ(dialog.m_nRoutes, expected);
}

TEST_F(AudioDialogs, RoutingCommandShowsTheDriversOutputsAndStoresOnOk)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  QStringList outputs;
  QString device;
  app.OnDialog([&](QDialog& shown) {
    auto* d = qobject_cast<CAudioOutRoutingDlg*>(&shown);
    if (!d)
      return static_cast<int>(IDCANCEL);
    outputs = Items(d->GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kOutputChannelsId));
    // Reading the text as a property works for whichever widget class shows the name, as long as
    // it has a text property.
    device = d->GetDlgItem<QWidget>(CAudioOutRoutingDlg::kDeviceNameId)->property("text").toString();
    // Output 0 is sent to sample channel 1 and output 1 to none. These differ from the reset
    // routes 0 and 1, so finding them in the frame shows that OK stored the dialog's values.
    d->GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kOutputChannelsId)->setCurrentRow(0);
    d->GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kSampleChannelsId)->setCurrentRow(1);
    d->GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kOutputChannelsId)->setCurrentRow(1);
    d->GetDlgItem<QListWidget>(CAudioOutRoutingDlg::kSampleChannelsId)
        ->setCurrentRow(CAudioOutRoutingDlg::kNoneItem);
    d->ClickOk();
    return static_cast<int>(IDOK);
  });
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_AUDIO_OUT_ROUTING));
  EXPECT_EQ(outputs, (QStringList{"ALSA Left", "ALSA Right"}));
  EXPECT_EQ(device.toStdString(), frame->m_pAudioOutput->GetDeviceName());
  EXPECT_EQ(frame->m_nRouting[0].load(), 1);
  EXPECT_EQ(frame->m_nRouting[1].load(), -1);
  EXPECT_TRUE(frame->m_pAudioOutput->IsRunning()) << "the output runs again after OK";
  EXPECT_TRUE(app.MessageBoxes().empty());
}

TEST_F(AudioDialogs, ConfigurationCommandStoresTheDialogAndWarnsOfARefusedInputRate)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  // The index is looked up at run time because it depends on the devices of the machine, and an
  // earlier test may have added one.
  const int paced = InputIndex("quorvane_capture_paced");
  ASSERT_GE(paced, 0);
  // A block of 1000 is not offered, so the dialog shows 2048 and OK must store that, while the
  // rate of 32000 is offered and passes through unchanged.
  frame->m_pAudioOutput->SetConfig(0, 1000, 32000);
  frame->m_nAudioInId = paced;
  // The dialog offers 192000 but the device refuses it, so the correction to 48000 has to come
  // after OK, from the command.
  frame->m_nAudioInSampleRate = 192000;
  QString outputBlock, outputRate, inputRate;
  app.OnDialog([&](QDialog& shown) {
    auto* d = qobject_cast<CAudioConfigurationDlg*>(&shown);
    if (!d)
      return static_cast<int>(IDCANCEL);
    outputBlock = d->GetDlgItem<QComboBox>(CAudioConfigurationDlg::kOutputBlockId)->currentText();
    outputRate = d->GetDlgItem<QComboBox>(CAudioConfigurationDlg::kOutputRateId)->currentText();
    inputRate = d->GetDlgItem<QComboBox>(CAudioConfigurationDlg::kInputRateId)->currentText();
    d->ClickOk();
    return static_cast<int>(IDOK);
  });
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_AUDIO_CONFIGURATION));
  EXPECT_EQ(outputBlock, QStringLiteral("2048"));
  EXPECT_EQ(outputRate, QStringLiteral("32000"));
  EXPECT_EQ(inputRate, QStringLiteral("192000"));
  int device = -1, frames = 0, rate = 0;
  // Reads the configuration back from the output itself, so the values checked are those it holds
  // and not the dialog's.
  frame->m_pAudioOutput->GetConfig(&device, &frames, &rate);
  EXPECT_EQ(frames, 2048);
  EXPECT_EQ(rate, 32000) << "the manager keeps the user's rate";
  EXPECT_EQ(frame->m_nAudioInSampleRate, 48000);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText,
            QStringLiteral("Warning frequency for input seems not supported, reset to 48000Hz"));
  // Loads the file from disk into a new document, which shows that the command saved the settings,
  // and with the corrected rate.
  platform::CIniDocument settings;
  ASSERT_EQ(settings.Load(frame->m_strCfgPath), platform::CIniDocument::LoadResult::Loaded);
  EXPECT_EQ(settings.GetString("General", "AudioInSampleRate").value_or(""), "48000")
      << "the settings file is written";
}

TEST_F(AudioDialogs, ConfigurationCancelChangesNothing)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  frame->m_nAudioInSampleRate = 192000;
  // With an unoffered block the dialog shows 2048 as a fallback. Cancel must not store it, so 1000
  // is still expected below.
  frame->m_pAudioOutput->SetConfig(0, 1000, 48000);
  app.OnDialog([&](QDialog& shown) {
    if (auto* d = qobject_cast<CAudioConfigurationDlg*>(&shown)) {
      // Changes a setting before cancelling, so there is something that Cancel has to throw away.
      d->GetDlgItem<QCheckBox>(CAudioConfigurationDlg::kAsioId)->click();
      d->ClickCancel();
    }
    return static_cast<int>(IDCANCEL);
  });
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_AUDIO_CONFIGURATION));
  // Shows that the dialog really ran; without this the unchanged values would prove nothing.
  EXPECT_EQ(app.DialogCount(), 1);
  int device = -1, frames = 0, rate = 0;
  frame->m_pAudioOutput->GetConfig(&device, &frames, &rate);
  EXPECT_EQ(frames, 1000);
  EXPECT_EQ(frame->m_nAudioInSampleRate, 192000);
  EXPECT_FALSE(frame->m_bAsioDriver);
  EXPECT_TRUE(app.MessageBoxes().empty());
}

TEST_F(AudioDialogs, ConfigurationWhileRecordingAsksAndNoDoesNothing)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  // The output must be running beforehand for the check after the answer to mean something.
  ASSERT_TRUE(frame->m_pAudioOutput->Start());
  // The flag alone puts the frame in the recording state; no recording is made.
  frame->m_bRecording = true;
  // Queued before the command runs, because the question is asked while Trigger is still working.
  app.AnswerMessageBoxes({IDNO});
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_AUDIO_CONFIGURATION));
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, QStringLiteral("Recording: do you want to stop?"));
  // The question comes before the dialog, so after No the dialog is not even shown.
  EXPECT_EQ(app.DialogCount(), 0);
  EXPECT_TRUE(frame->m_pAudioOutput->IsRunning()) << "No leaves the output alone";
  // Cleared before the harness goes out of scope, so the frame does not close while it believes a
  // recording is running.
  frame->m_bRecording = false;
}

} // namespace

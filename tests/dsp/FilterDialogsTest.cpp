// The filter and FFT pitch shift dialogs on Qt's offscreen platform: what
// they show, what OK stores, and the messages of what it refuses.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <functional>
#include <vector>

#include "dsp/FFTPitchShiftDlg.h"
#include "dsp/BandPassDlg.h"
#include "dsp/ChebyshevFilterDlg.h"
#include "dsp/HighPerformanceFilterDlg.h"
#include "dsp/MovingAverageDlg.h"
#include "dsp/RCFilterDlg.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"

namespace {

// Runs modal dialogs without a user. One hook answers each message box and records its text; the
// other receives the shown dialog and lets a test act on it before DoModal returns.
class FilterDialogs : public testing::Test {
protected:
  void SetUp() override
  {
    // The hook captures this, so TearDown has to remove it before the fixture is destroyed.
    SetMessageBoxHook([this](const CMessageBoxRequest& request) {
      m_Messages.push_back(request.strText);
      return IDOK;
    });
  }
  void TearDown() override
  {
    SetMessageBoxHook({});
    SetDialogHook({});
  }

  // Runs the dialog with play acting on it; DoModal's result.
  int Run(CDialog& dialog, const std::function<void(CDialog&)>& play)
  {
    // The lambda refers to play and other locals by reference, which is why the hook is cleared as
    // soon as DoModal returns.
    SetDialogHook([&](QDialog& shown) -> int {
      auto* d = dynamic_cast<CDialog*>(&shown);
      play(*d);
      // Anything but an accepted OK counts as cancel, including a play function that presses no
      // button.
      return d->result() == IDOK ? IDOK : IDCANCEL;
    });
    const int result = dialog.DoModal();
    SetDialogHook({});
    return result;
  }

  // Types text into the edits, presses OK and reports whether it closed.
  bool TryOk(CDialog& dialog, const std::vector<std::pair<unsigned, const char*>>& edits)
  {
    bool closed = false;
    Run(dialog, [&](CDialog& d) {
      for (const auto& [id, text] : edits)
        d.GetDlgItem<QLineEdit>(id)->setText(QString::fromLatin1(text));
      d.ClickOk();
      // A refused OK leaves the dialog open without the IDOK result, so Cancel is pressed to end
      // it.
      closed = d.result() == IDOK;
      if (!closed)
        d.ClickCancel();
    });
    return closed;
  }

  // Texts of the message boxes in the order they appeared. Tests that count them clear the list
  // before each case.
  std::vector<QString> m_Messages;
};

// The id has to belong to a line edit, because the pointer is used unchecked.
QString Text(CDialog& d, unsigned id)
{
  return d.GetDlgItem<QLineEdit>(id)->text();
}

}  // namespace

// Members set before DoModal are what the fields show: counts appear as whole numbers,
// frequencies, ratios and widths with two decimals. Each play function cancels, so nothing is
// stored back.
TEST_F(FilterDialogs, ShowTheirFieldsInTheirFormats)
{
  {
    CMovingAverageDlg d;
    Run(d, [](CDialog& dialog) {
      EXPECT_EQ(Text(dialog, CMovingAverageDlg::kCountId), "30");
      dialog.ClickCancel();
    });
  }
  {
    CRCFilterDlg d;
    // Type 1 selects the high-pass button, the same value that OK stores for it.
    d.m_nType = 1;
    Run(d, [](CDialog& dialog) {
      EXPECT_EQ(Text(dialog, CRCFilterDlg::kConstantId), "0.50");
      EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(CRCFilterDlg::kHighPassId)->isChecked());
      dialog.ClickCancel();
    });
  }
  {
    CChebyshevFilterDlg d;
    Run(d, [](CDialog& dialog) {
      EXPECT_EQ(Text(dialog, CChebyshevFilterDlg::kFrequencyId), "1000.00");
      EXPECT_EQ(Text(dialog, CChebyshevFilterDlg::kRippleId), "0.50");
      EXPECT_EQ(Text(dialog, CChebyshevFilterDlg::kPolesId), "2");
      EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(CChebyshevFilterDlg::kLowPassId)->isChecked());
      dialog.ClickCancel();
    });
  }
  {
    CBandPassDlg d;
    d.m_bPass = false;
    d.m_dFrequency = 440.0;
    d.m_dBandwidth = 5.0;
    Run(d, [](CDialog& dialog) {
      EXPECT_EQ(Text(dialog, CBandPassDlg::kFrequencyId), "440.00");
      EXPECT_EQ(Text(dialog, CBandPassDlg::kBandwidthId), "5.00");
      EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(CBandPassDlg::kRejectId)->isChecked());
      dialog.ClickCancel();
    });
  }
  // The quality shown for a precision: below 200 low, to 499 medium, then high.
  struct Case {
    int precision;
    unsigned checked;
  } qualities[] = {{100, CHighPerformanceFilterDlg::kLowQualityId},
                   {199, CHighPerformanceFilterDlg::kLowQualityId},
                   {250, CHighPerformanceFilterDlg::kMediumQualityId},
                   {1000, CHighPerformanceFilterDlg::kHighQualityId}};
  for (const Case& c : qualities) {
    CHighPerformanceFilterDlg d;
    d.m_nPrecision = c.precision;
    Run(d, [&](CDialog& dialog) {
      EXPECT_TRUE(dialog.GetDlgItem<QRadioButton>(c.checked)->isChecked()) << c.precision;
      EXPECT_EQ(Text(dialog, CHighPerformanceFilterDlg::kFrequencyId), "1000.00");
      dialog.ClickCancel();
    });
  }
}

TEST_F(FilterDialogs, OkRefusesBadFieldsWithTheirMessages)
{
  struct Case {
    const char* what;
    // A factory rather than an object, since the dialogs have different classes and each case
    // needs a fresh one with default values.
    std::function<CDialog*()> make;
    std::vector<std::pair<unsigned, const char*>> edits;
    const char* message;  // null: accepted
  };
  // These three makers set a sample rate so that the limit at half the rate applies: 22050 is
  // refused at 44100, while 22049 passes.
  auto chebyshev = [] {
    auto* d = new CChebyshevFilterDlg;
    d->m_nSampleRate = 44100;
    return d;
  };
  auto band = [] {
    auto* d = new CBandPassDlg;
    d->m_nSampleRate = 44100;
    return d;
  };
  auto fir = [] {
    auto* d = new CHighPerformanceFilterDlg;
    d->m_nSampleRate = 44100;
    return d;
  };
  // Each case edits a single field and leaves the others at acceptable defaults, so the message
  // can only come from the edited one. Accepted cases sit close to the limits: 16 poles against
  // 17, ripple 1 against 1.01, and width 33 against 33.3.
  const Case cases[] = {
      {"average 0", [] { return new CMovingAverageDlg; }, {{CMovingAverageDlg::kCountId, "0"}}, "Value error"},
      {"average -3", [] { return new CMovingAverageDlg; }, {{CMovingAverageDlg::kCountId, "-3"}}, "Value error"},
      {"average text", [] { return new CMovingAverageDlg; }, {{CMovingAverageDlg::kCountId, "ten"}}, "Value error"},
      {"average 1", [] { return new CMovingAverageDlg; }, {{CMovingAverageDlg::kCountId, "1"}}, nullptr},
      {"RC 1.5", [] { return new CRCFilterDlg; }, {{CRCFilterDlg::kConstantId, "1.5"}}, "Constant error"},
      {"RC text", [] { return new CRCFilterDlg; }, {{CRCFilterDlg::kConstantId, "x"}}, "Constant error"},
      {"RC 1", [] { return new CRCFilterDlg; }, {{CRCFilterDlg::kConstantId, "1"}}, nullptr},
      {"Chebyshev 16 poles", chebyshev, {{CChebyshevFilterDlg::kPolesId, "16"}}, nullptr},
      {"Chebyshev 17 poles", chebyshev, {{CChebyshevFilterDlg::kPolesId, "17"}}, "Pole error"},
      {"Chebyshev ripple 1", chebyshev, {{CChebyshevFilterDlg::kRippleId, "1"}}, nullptr},
      {"Chebyshev ripple 1.01", chebyshev, {{CChebyshevFilterDlg::kRippleId, "1.01"}}, "Ripple error"},
      {"Chebyshev half the rate", chebyshev, {{CChebyshevFilterDlg::kFrequencyId, "22050"}}, "Frequency error"},
      {"Chebyshev text", chebyshev, {{CChebyshevFilterDlg::kFrequencyId, "high"}}, "Frequency error"},
      // Without a rate only Chebyshev has a highest frequency.
      {"Chebyshev no rate 100000", [] { return new CChebyshevFilterDlg; },
       {{CChebyshevFilterDlg::kFrequencyId, "100000"}}, nullptr},
      {"Chebyshev no rate 100001", [] { return new CChebyshevFilterDlg; },
       {{CChebyshevFilterDlg::kFrequencyId, "100001"}}, "Frequency error"},
      {"FIR no rate 100001", [] { return new CHighPerformanceFilterDlg; },
       {{CHighPerformanceFilterDlg::kFrequencyId, "100001"}}, nullptr},
      {"band negative", band, {{CBandPassDlg::kFrequencyId, "-1"}}, "Frequency error"},
      {"band half the rate", band, {{CBandPassDlg::kFrequencyId, "30000"}}, "Frequency error"},
      {"band width 33.3", band, {{CBandPassDlg::kBandwidthId, "33.3"}}, "Bandwidth error"},
      {"band width negative", band, {{CBandPassDlg::kBandwidthId, "-2"}}, "Bandwidth error"},
      {"band width 33", band, {{CBandPassDlg::kBandwidthId, "33"}}, nullptr},
      {"FIR negative", fir, {{CHighPerformanceFilterDlg::kFrequencyId, "-5"}}, "Frequency error"},
      {"FIR half the rate", fir, {{CHighPerformanceFilterDlg::kFrequencyId, "22050"}}, "Frequency error"},
      {"FIR 22049", fir, {{CHighPerformanceFilterDlg::kFrequencyId, "22049"}}, nullptr},
  };
  for (const Case& c : cases) {
    m_Messages.clear();
    // Takes ownership of the object that make allocated.
    std::unique_ptr<CDialog> dialog(c.make());
    const bool closed = TryOk(*dialog, c.edits);
    if (c.message) {
      EXPECT_FALSE(closed) << c.what;
      // Exactly one box must appear, so a refusal may not be followed by complaints about other
      // fields.
      ASSERT_EQ(m_Messages.size(), 1u) << c.what;
      EXPECT_EQ(m_Messages[0], c.message) << c.what;
    } else {
      EXPECT_TRUE(closed) << c.what;
      EXPECT_TRUE(m_Messages.empty()) << c.what;
    }
  }
}

TEST_F(FilterDialogs, OkStoresTheValuesAndTheChosenButtons)
{
  CChebyshevFilterDlg cheb;
  Run(cheb, [](CDialog& d) {
    d.GetDlgItem<QLineEdit>(CChebyshevFilterDlg::kFrequencyId)->setText("250");
    d.GetDlgItem<QLineEdit>(CChebyshevFilterDlg::kPolesId)->setText("8");
    d.GetDlgItem<QLineEdit>(CChebyshevFilterDlg::kRippleId)->setText("2");  // refused
    d.GetDlgItem<QRadioButton>(CChebyshevFilterDlg::kHighPassId)->click();
    d.ClickOk();
    // The ripple of 2 makes OK fail, so the dialog is still open and needs closing.
    d.ClickCancel();
  });
  // OK reads the fields one after another straight into the members and stops at the first bad
  // one. The frequency comes before the ripple and is already stored; the poles come after it and
  // keep their old value of 2. Cancelling does not undo what was stored.
  EXPECT_FLOAT_EQ(cheb.m_fFrequency, 250.0f) << "read before the ripple failed";
  EXPECT_EQ(cheb.m_nPoles, 2) << "not read";
  EXPECT_EQ(cheb.m_nType, 1);

  CHighPerformanceFilterDlg fir;
  ASSERT_EQ(Run(fir,
                [](CDialog& d) {
                  d.GetDlgItem<QRadioButton>(CHighPerformanceFilterDlg::kHighQualityId)->click();
                  d.GetDlgItem<QRadioButton>(CHighPerformanceFilterDlg::kHighPassId)->click();
                  d.GetDlgItem<QLineEdit>(CHighPerformanceFilterDlg::kFrequencyId)->setText("123.5");
                  d.ClickOk();
                }),
            IDOK);
  // Choosing high quality stores 500, the lowest precision that is shown as high. A dialog opened
  // with 1000 shows the same button.
  EXPECT_EQ(fir.m_nPrecision, 500);
  EXPECT_EQ(fir.m_nType, 1);
  EXPECT_DOUBLE_EQ(fir.m_dFrequency, 123.5);

  CBandPassDlg band;
  ASSERT_EQ(Run(band,
                [](CDialog& d) {
                  d.GetDlgItem<QRadioButton>(CBandPassDlg::kRejectId)->click();
                  d.GetDlgItem<QLineEdit>(CBandPassDlg::kBandwidthId)->setText("12.5");
                  d.ClickOk();
                }),
            IDOK);
  EXPECT_FALSE(band.m_bPass);
  EXPECT_DOUBLE_EQ(band.m_dBandwidth, 12.5);
}

// The slider runs from 0 to 100 with pitch 1.0 in the middle. The lower half covers 0.5 to 1.0 in
// steps of 0.01, the upper half 1.0 to 2.0 in steps of 0.02. So 0.75 sits at 25, and 1.2 at 50 +
// 0.2 * 50 = 60.
TEST_F(FilterDialogs, PitchSliderMapsItsTwoHalves)
{
  struct Case {
    double pitch;
    int position;
  } cases[] = {{1.2, 60}, {0.75, 25}, {1.0, 50}, {0.5, 0}, {2.0, 100}, {1.8, 90}};
  // Positions need rounding: in double, (1.2 - 1) * 50 comes out just under 10, and cutting it off
  // would give 59.
  for (const Case& c : cases)
    EXPECT_EQ(CFFTPitchShiftDlg::SliderPosition(c.pitch), c.position) << c.pitch;

  CFFTPitchShiftDlg dialog;
  dialog.m_dPitch = 1.2;
  QStringList shown;
  ASSERT_EQ(Run(dialog,
                [&](CDialog& d) {
                  auto* slider = d.GetDlgItem<QSlider>(CFFTPitchShiftDlg::kSliderId);
                  EXPECT_EQ(slider->value(), 60);
                  shown << d.GetDlgItem<QLabel>(CFFTPitchShiftDlg::kPitchTextId)->text();
                  slider->setValue(50);
                  shown << d.GetDlgItem<QLabel>(CFFTPitchShiftDlg::kPitchTextId)->text();
                  // One step above the middle is 1 + 1 / 50 = 1.02. The label has to follow each
                  // move while the dialog is open, not only when it closes.
                  slider->setValue(51);
                  shown << d.GetDlgItem<QLabel>(CFFTPitchShiftDlg::kPitchTextId)->text();
                  // The lists are chosen by index: entry 6 of the sizes is 4096 and entry 0 of the
                  // overlaps is 8.
                  d.GetDlgItem<QComboBox>(CFFTPitchShiftDlg::kFftSizeId)->setCurrentIndex(6);
                  d.GetDlgItem<QComboBox>(CFFTPitchShiftDlg::kOverlapId)->setCurrentIndex(0);
                  d.ClickOk();
                }),
            IDOK);
  EXPECT_EQ(shown, (QStringList{"1.20", "1.00", "1.02"}));
  // The stored pitch comes from the final slider position, 51, so the initial 1.2 is gone.
  EXPECT_DOUBLE_EQ(dialog.m_dPitch, 1.02);
  EXPECT_EQ(dialog.m_nFftSize, 4096);
  EXPECT_EQ(dialog.m_nOverlapping, 8);
}

TEST_F(FilterDialogs, PitchDialogTakesTheNearestChoices)
{
  struct Case {
    int size, overlap;
    double pitch;
    int wantSize, wantOverlap;
    double wantPitch;
  } cases[] = {{100, 9, 3.0, 128, 8, 2.0}, {8192, 64, 0.1, 4096, 32, 0.5}, {256, 32, 1.8, 256, 32, 1.8}};
  for (const Case& c : cases) {
    CFFTPitchShiftDlg dialog;
    dialog.m_nFftSize = c.size;
    dialog.m_nOverlapping = c.overlap;
    dialog.m_dPitch = c.pitch;
    // OK is pressed without touching a control, so the results show only how the members were
    // fitted to the controls on opening.
    ASSERT_EQ(Run(dialog, [](CDialog& d) { d.ClickOk(); }), IDOK);
    EXPECT_EQ(dialog.m_nFftSize, c.wantSize) << c.size;
    EXPECT_EQ(dialog.m_nOverlapping, c.wantOverlap) << c.overlap;
    EXPECT_DOUBLE_EQ(dialog.m_dPitch, c.wantPitch) << c.pitch;
  }
}

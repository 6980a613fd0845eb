#pragma once

// What the processing dialogs share: locale-free numbers in and out of their
// edits, the message box of a refused field, and their controls made with
// their ids.
//
// Thread: UI only.

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <climits>
#include <cmath>

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"
#include "res/Strings.h"

namespace dspdlg {

// The edits read at most this many characters.
constexpr int kMaxText = 256;

inline QString Format(const char* format, double value)
{
  return QString::fromStdString(platform::FormatC(format, value));
}

inline QString FormatInt(int value)
{
  return QString::fromStdString(platform::FormatC("%d", value));
}

// False when the edit does not start with a number.
inline bool ReadDouble(const QLineEdit* edit, double& value)
{
  return platform::ParseDouble(edit->text().left(kMaxText).toStdString(), value);
}

inline bool ReadInt(const QLineEdit* edit, int& value)
{
  long long v = 0;
  if (!platform::ParseInt(edit->text().left(kMaxText).toStdString(), v))
    return false;
  value = v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<int>(v));
  return true;
}

inline void Refuse(const char* message)
{
  AfxMessageBox(QString::fromLatin1(message), MB_OK);
}

// Controls carrying their id as object name, as CDialog::GetDlgItem finds
// them.

// OK and Cancel under the controls of dialog.
inline void AddButtons(CDialog* dialog, QGridLayout* grid, int row, int columns)
{
  grid->addWidget(dialog->MakeOkCancelButtons(), row, 0, 1, columns);
}

inline QRadioButton* Radio(QWidget* parent, QButtonGroup* group, const char* text, unsigned id, int code)
{
  auto* button = new QRadioButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(id));
  group->addButton(button, code);
  return button;
}

inline QLineEdit* Edit(QWidget* parent, unsigned id)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setMaxLength(dspdlg::kMaxText);
  return edit;
}

inline QLabel* Label(QWidget* parent, const char* text)
{
  return new QLabel(QString::fromLatin1(text), parent);
}

inline bool AtOrAboveHalf(double hz, int rate)
{
  return rate > 0 && hz >= rate / 2.0;
}

// label, edit and, when there is one, unit on one row of grid.
inline void AddEditRow(QGridLayout* grid, QWidget* parent, int row, const char* label, QLineEdit* edit,
                       const char* unit = nullptr)
{
  grid->addWidget(Label(parent, label), row, 0);
  grid->addWidget(edit, row, 1);
  if (unit)
    grid->addWidget(Label(parent, unit), row, 2);
}

// The frequency in edit when it is a number from 0 to highest and below
// half of rate (when rate is set); otherwise "Frequency error" is shown and
// value stays.
inline bool ReadFrequency(const QLineEdit* edit, int rate, double& value, double highest = HUGE_VAL)
{
  double frequency = 0.0;
  if (!ReadDouble(edit, frequency) || frequency < 0.0 || frequency > highest || AtOrAboveHalf(frequency, rate)) {
    Refuse(res::LoadString(res::IDS_FREQUENCY_ERROR));
    return false;
  }
  value = frequency;
  return true;
}

}  // namespace dspdlg

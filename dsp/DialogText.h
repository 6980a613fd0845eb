#pragma once

// What the processing dialogs share: locale-free numbers in and out of their
// edits, and the message box of a refused field.
//
// Thread: UI only.

#include <QLineEdit>
#include <QString>
#include <climits>

#include "framework/MessageBox.h"
#include "platform/Numbers.h"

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

}  // namespace dspdlg

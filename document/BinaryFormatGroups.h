#pragma once

// The sign, byte-order and sample-format groups that the raw binary import
// and export dialogs share. They work on the dialog's own members (given
// by reference): each sample-format button sets the bits and the format
// and enables the sign and byte-order buttons where they mean something;
// "64 bits PCM" has no codec and is shown disabled. The sign and byte-order buttons set their member at once.
//
// Thread: UI only.

#include <array>
#include <functional>

class QGroupBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QRadioButton;
class QWidget;

// The ids of the shared controls, a base of both dialogs so that each
// offers them as its own (CImportBinaryDlg::kSignedId ...).
struct CBinaryFormatIds {
  static constexpr unsigned kFileNameId = 1047;
  static constexpr unsigned kBrowseId = 1048;
  static constexpr unsigned kSignedId = 1038;
  static constexpr unsigned kUnsignedId = 1039;
  static constexpr unsigned kLittleEndianId = 1040;
  static constexpr unsigned kBigEndianId = 1041;
  static constexpr unsigned k8BitsId = 1042;
  static constexpr unsigned k24BitsId = 1043;
  static constexpr unsigned k16BitsId = 1044;
  static constexpr unsigned k32BitsPcmId = 1045;
  static constexpr unsigned k32BitsFloatId = 1046;
  static constexpr unsigned k64BitsPcmId = 1050;
  static constexpr unsigned k64BitsFloatId = 1051;
};

// The sample format both dialogs edit: their public members.
struct CBinaryFormat : CBinaryFormatIds {
  int m_nSign = 0;      // 0 signed, 1 unsigned
  int m_nByteOrder = 2; // 2 little-endian, 3 big-endian
  int m_nBitsPerSample = 16;
  int m_nFormat = 1; // 1 integer PCM, 3 float
};

class CBinaryFormatGroups : public CBinaryFormatIds {
public:

  struct CFormatButton {
    unsigned nId;
    int nBits;
    int nFormat;
    bool bSign;      // the sign buttons mean something
    bool bByteOrder; // the byte-order buttons mean something
  };
  static const std::array<CFormatButton, 6> kFormats;

  // Builds the three groups as children of dialog, working on fields; the
  // fields must live as long as the dialog.
  CBinaryFormatGroups(QWidget* dialog, CBinaryFormat& fields);
  CBinaryFormatGroups(const CBinaryFormatGroups&) = delete;
  CBinaryFormatGroups& operator=(const CBinaryFormatGroups&) = delete;

  QGroupBox* GetSignGroup() const { return m_pSignGroup; }
  QGroupBox* GetOrderGroup() const { return m_pOrderGroup; }
  QGroupBox* GetBitsGroup() const { return m_pBitsGroup; }

  // The sign and byte-order groups in a column under above (when given),
  // beside the sample-format group.
  QHBoxLayout* LayOut(QLayout* above = nullptr) const;

  // The "File name" row of dialog: its label, fileName stretching, and a
  // "Browse" button (kBrowseId) that calls onBrowse.
  static QHBoxLayout* FileRow(QWidget* dialog, QLineEdit* fileName, const std::function<void()>& onBrowse);

  // When the dialog opens: the sign and byte-order buttons of the members
  // are checked, 64 bits forces float, the format button is chosen by the
  // bits (and the format for 32 bits) and the groups are enabled for it.
  void SelectFromMembers();

private:
  QRadioButton* AddRadio(QGroupBox* group, unsigned id, const char* text);
  void OnFormatButton(const CFormatButton& format);
  void EnableGroups(bool sign, bool byteOrder);

  int& m_nSign;
  int& m_nByteOrder;
  int& m_nBitsPerSample;
  int& m_nFormat;
  QGroupBox* m_pSignGroup;
  QGroupBox* m_pOrderGroup;
  QGroupBox* m_pBitsGroup;
};

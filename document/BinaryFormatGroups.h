#pragma once

// The sign, byte-order and sample-format groups that the raw binary import
// and export dialogs share. They work on the dialog's own members (given
// by reference): each sample-format button sets the bits and the format
// and enables the sign and byte-order buttons where they mean something;
// "64 bits PCM" has no codec and is shown disabled. The sign and byte-order buttons set their member at once.
//
// Thread: UI only.

#include <array>

class QGroupBox;
class QRadioButton;
class QWidget;

class CBinaryFormatGroups {
public:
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

  struct CFormatButton {
    unsigned nId;
    int nBits;
    int nFormat;
    bool bSign;      // the sign buttons mean something
    bool bByteOrder; // the byte-order buttons mean something
  };
  static const std::array<CFormatButton, 6> kFormats;

  // Builds the three groups as children of dialog; the members must live
  // as long as the dialog.
  CBinaryFormatGroups(QWidget* dialog, int& sign, int& byteOrder, int& bits, int& format);
  CBinaryFormatGroups(const CBinaryFormatGroups&) = delete;
  CBinaryFormatGroups& operator=(const CBinaryFormatGroups&) = delete;

  QGroupBox* GetSignGroup() const { return m_pSignGroup; }
  QGroupBox* GetOrderGroup() const { return m_pOrderGroup; }
  QGroupBox* GetBitsGroup() const { return m_pBitsGroup; }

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

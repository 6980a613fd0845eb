/*
 * Builds the editor options form and moves values between its controls and the public members.
 * Folder buttons and check boxes write their member at the moment of the click, while the four
 * number edits are read only in OnOK, which checks them first. ShowValues goes the other way, from
 * the members to the controls, and runs when the dialog opens and after OnReset. The kSwitches
 * table ties each check box's id, member and caption together, and the constructor and ShowValues
 * both walk it.
 */
#include "app/EditorConfigurationDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Numbers.h"

// A new switch needs a row here, its member, a larger array size, and a line in OnReset if Reset
// should set it; the constructor makes the box and ShowValues sets it. Each id must be unique in
// the dialog, since controls are looked up by id.
const std::array<CEditorConfigurationDlg::CSwitch, 13> CEditorConfigurationDlg::kSwitches = {{
    {1004, &CEditorConfigurationDlg::m_bReminderOnClose, "Reminder on close (popup windows at close)", true},
    {1005, &CEditorConfigurationDlg::m_bAlwaysNewForRecord, "Always open new file for record", true},
    {1006, &CEditorConfigurationDlg::m_bPopupMenuRightClick, "Popup menu on right click", true},
    {1007, &CEditorConfigurationDlg::m_bScrollSample, "Auto scroll sample during playing", true},
    {1008, &CEditorConfigurationDlg::m_bMultimediaKey, "Use multimedia keys", true},
    {1009, &CEditorConfigurationDlg::m_bMaximized, "Maximized main window at startup", true},
    {1013, &CEditorConfigurationDlg::m_bDisableProcessAfterApply, "Disable processing after applying VST", true},
    {1014, &CEditorConfigurationDlg::m_bSnapToZeroCrossing, "Snap to zero crossing", true},
    {1015, &CEditorConfigurationDlg::m_bLastOpenedFiles, "Last opened files at startup", true},
    {1016, &CEditorConfigurationDlg::m_bPasteReplace, "Paste replace", true},
    {1017, &CEditorConfigurationDlg::m_bZoomAtMousePointer, "Zoom at mouse pointer (wheel)", true},
    {1018, &CEditorConfigurationDlg::m_bAutoCheckForUpdate, "Auto check for update (online)", false},
    {1019, &CEditorConfigurationDlg::m_bKeepRecFiles, "Keep *.rec files", false},
}};

CEditorConfigurationDlg::CEditorConfigurationDlg(QWidget* parent) : CDialog(parent)
{
  setWindowTitle(QStringLiteral("Editor configuration"));
  SetControlId(this, kTemplateId);

  auto edit = [this](QWidget* owner, unsigned id, bool readOnly) {
    auto* line = new QLineEdit(owner);
    SetControlId(line, id);
    // A path longer than 1024 characters is cut in the edit only; the member keeps it whole,
    // because OnOK does not read the path edits.
    line->setMaxLength(readOnly ? 1024 : kMaxText);
    line->setReadOnly(readOnly);
    return line;
  };
  auto check = [this](QWidget* owner, const CSwitch& s) {
    auto* box = new QCheckBox(QString::fromLatin1(s.pszText), owner);
    SetControlId(box, s.nId);
    // The handler outlives this constructor, so s must refer to the static table and not to a
    // temporary copy. setChecked does not emit clicked, so ShowValues causes no write-back.
    connect(box, &QCheckBox::clicked, this, [this, &s, box] {
      // A toggling switch flips the member without reading the box, so both agree only if the
      // member held 0 or 1 when ShowValues set the box.
      if (s.bToggles)
        this->*s.pMember = this->*s.pMember ? 0 : 1;
      else
        this->*s.pMember = box->isChecked() ? 1 : 0;
    });
    return box;
  };

  auto* paths = new QGroupBox(QStringLiteral("Path configuration"), this);
  auto* pathGrid = new QGridLayout(paths);
  struct CPathRow {
    const char* label;
    unsigned editId;
    unsigned browseId;
    std::string CEditorConfigurationDlg::*member;
  };
  const CPathRow rows[] = {
      {"Vst path", kVstPathId, kVstBrowseId, &CEditorConfigurationDlg::m_szVstPath},
      {"Sor file path", kSorPathId, kSorBrowseId, &CEditorConfigurationDlg::m_szSorPath},
      {"Sound path", kSoundPathId, kSoundBrowseId, &CEditorConfigurationDlg::m_szSoundPath},
      {"Skin", kSkinPathId, 0, nullptr},
  };
  int row = 0;
  for (const CPathRow& r : rows) {
    pathGrid->addWidget(new QLabel(QString::fromLatin1(r.label), paths), row, 0);
    pathGrid->addWidget(edit(paths, r.editId, true), row, 1);
    // The skin row has browse id 0 and a null member, so it gets no button and the null member is
    // never used.
    if (r.browseId) {
      auto* browse = new QPushButton(QStringLiteral("..."), paths);
      SetControlId(browse, r.browseId);
      // member and id are copied into the handler because the rows array is gone once the
      // constructor returns.
      connect(browse, &QPushButton::clicked, this, [this, member = r.member, id = r.editId] {
        std::string folder;
        if (!BrowseFolder(folder))
          return;
        this->*member = folder;
        Edit(id)->setText(QString::fromStdString(folder));
      });
      pathGrid->addWidget(browse, row, 2);
    }
    ++row;
  }

  auto* general = new QGroupBox(QStringLiteral("General"), this);
  auto* generalLayout = new QGridLayout(general);
  auto* selection = new QGroupBox(QStringLiteral("Selection"), this);
  auto* selectionLayout = new QGridLayout(selection);
  int generalRow = 0;
  for (const CSwitch& s : kSwitches) {
    if (!s.nId)
      continue;
    // 1014, "Snap to zero crossing", is the one switch placed in the Selection group; the others
    // stack up in General, where generalRow then continues with the number edits.
    if (s.nId == 1014)
      selectionLayout->addWidget(check(selection, s), 0, 0, 1, 2);
    else
      generalLayout->addWidget(check(general, s), generalRow++, 0, 1, 2);
  }
  generalLayout->addWidget(new QLabel(QStringLiteral("Forward / rewind speed"), general), generalRow, 0);
  generalLayout->addWidget(edit(general, kForwardRewindId, false), generalRow++, 1);
  generalLayout->addWidget(new QLabel(QStringLiteral("VST host tempo"), general), generalRow, 0);
  generalLayout->addWidget(edit(general, kVstTempoId, false), generalRow++, 1);
  selectionLayout->addWidget(new QLabel(QStringLiteral("Selection grid line number"), selection), 1, 0);
  selectionLayout->addWidget(edit(selection, kGridLineId, false), 1, 1);
  selectionLayout->addWidget(new QLabel(QStringLiteral("Out of screen speed"), selection), 2, 0);
  selectionLayout->addWidget(edit(selection, kOutOfWaveId, false), 2, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
  SetControlId(ok, IDOK);
  SetControlId(cancel, IDCANCEL);
  SetControlId(reset, kResetId);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CEditorConfigurationDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CEditorConfigurationDlg::reject);
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(paths);
  layout->addWidget(general);
  layout->addWidget(selection);
  layout->addWidget(buttons);
}

QLineEdit* CEditorConfigurationDlg::Edit(unsigned id) const
{
  return GetDlgItem<QLineEdit>(id);
}

void CEditorConfigurationDlg::OnInitDialog()
{
  ShowValues();
}

void CEditorConfigurationDlg::ShowValues()
{
  Edit(kVstPathId)->setText(QString::fromStdString(m_szVstPath));
  Edit(kSorPathId)->setText(QString::fromStdString(m_szSorPath));
  Edit(kSoundPathId)->setText(QString::fromStdString(m_szSoundPath));
  Edit(kSkinPathId)->setText(QString::fromStdString(m_szSkinPath));
  for (const CSwitch& s : kSwitches)
    if (s.nId)
      GetDlgItem<QCheckBox>(s.nId)->setChecked(this->*s.pMember == 1);
  Edit(kForwardRewindId)->setText(QString::fromStdString(platform::FormatC("%d", m_nForwardRewindSpeed)));
  Edit(kOutOfWaveId)->setText(QString::fromStdString(platform::FormatC("%d", m_nOutOfWaveSpeed)));
  Edit(kGridLineId)->setText(QString::fromStdString(platform::FormatC("%d", m_nGridLineNumber)));
  // Two decimals are shown and OnOK reads the text back, so a tempo of 120.126 becomes 120.13
  // after OK even when it was not edited.
  Edit(kVstTempoId)->setText(QString::fromStdString(platform::FormatC("%2.2f", static_cast<double>(m_fVstTempo))));
}

// path is written only when a folder was accepted, so a cancelled dialog leaves the caller's
// string as it was.
bool CEditorConfigurationDlg::BrowseFolder(std::string& path)
{
  QFileDialog dialog(this, QStringLiteral("Choose your directory :"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  const QString chosen = dialog.selectedFiles().front();
  if (chosen.isEmpty())
    return false;
  path = chosen.toStdString();
  return true;
}

// The skin path, the tempo and the switches 1018 and 1019 are not set here, so they keep their
// member values, and a tempo typed but not yet accepted goes back to the member's when ShowValues
// runs.
void CEditorConfigurationDlg::OnReset()
{
  m_szVstPath = "c:\\";
  m_szSorPath = "c:\\";
  m_szSoundPath = "c:\\";
  m_bReminderOnClose = 1;
  m_bAlwaysNewForRecord = 1;
  m_bPopupMenuRightClick = 1;
  m_nForwardRewindSpeed = 4;
  m_nOutOfWaveSpeed = 20;
  m_nGridLineNumber = 4;
  m_bScrollSample = 1;
  m_bMultimediaKey = 1;
  m_bMaximized = 0;
  m_bDisableProcessAfterApply = 0;
  m_bSnapToZeroCrossing = 0;
  m_bLastOpenedFiles = 0;
  m_bPasteReplace = 1;
  m_bZoomAtMousePointer = 0;
  ShowValues();
}

// Each number is stored as soon as it passes, in the order speed, grid, screen speed, tempo. A
// later failure returns false with the earlier ones already in the members, so the caller may rely
// on them only after IDOK.
bool CEditorConfigurationDlg::OnOK()
{
  auto text = [this](unsigned id) { return Edit(id)->text().left(kMaxText).toStdString(); };
  // The speed is kept by the settings file only from 1 to 99.
  const int speed = platform::ToInt(text(kForwardRewindId));
  if (speed < 1 || speed > 99) {
    AfxMessageBox(QStringLiteral("Value error"));
    return false;
  }
  m_nForwardRewindSpeed = speed;
  const int grid = platform::ToInt(text(kGridLineId));
  if (grid < 1 || grid > 1000) {
    AfxMessageBox(QStringLiteral("Grid line number value error"));
    return false;
  }
  m_nGridLineNumber = grid;
  const int outOfWave = platform::ToInt(text(kOutOfWaveId));
  if (outOfWave < 1 || outOfWave > 2000) {
    AfxMessageBox(QStringLiteral("Out of screen speed value error"));
    return false;
  }
  m_nOutOfWaveSpeed = outOfWave;
  const double tempo = platform::ToDouble(text(kVstTempoId));
  // Both limits are excluded, and the negated test also refuses NaN, for which these comparisons
  // are false; testing tempo <= 0 or tempo >= 500 would let it pass.
  if (!(tempo > 0.0 && tempo < 500.0)) {
    AfxMessageBox(QStringLiteral("VST host tempo error"));
    return false;
  }
  m_fVstTempo = static_cast<float>(tempo);
  return true;
}

/*
 * Lists the named colours of a skin and lets the user change them in m_Skin, a copy taken from the
 * main frame when the dialog opens. The list row serves as the colour index: ShowSelection paints
 * the swatch and hex value from it, OnSelect replaces that colour and OnDefault resets the whole
 * copy. Only OnApply carries the copy back to the frame, while OnSaveAsSkin writes the copy to a
 * file and leaves the frame alone.
 */
#include "app/ColorConfigurationDlg.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include "app/Colors.h"
#include "app/MainFrame.h"
#include "document/FileDialogs.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr const char* kSkinFilter = "Quorvane Skin Files (*.skin)|*.skin|All Files (*.*)|*.*||";

} // namespace

CColorConfigurationDlg::CColorConfigurationDlg(CMainFrame* frame, QWidget* parent)
    : CDialog(parent), m_pMainFrame(frame), m_pList(new QListWidget(this)), m_pValue(new QLineEdit(this)),
      m_pSwatch(new QLabel(this))
{
  setWindowTitle(QStringLiteral("Color configuration"));
  SetControlId(this, kTemplateId);
  SetControlId(m_pList, kListId);
  SetControlId(m_pValue, kValueId);
  SetControlId(m_pSwatch, kSwatchId);
  m_pValue->setReadOnly(true);
  m_pSwatch->setFixedSize(kSwatchSize, kSwatchSize);
  // Construction goes on after the message; OnInitDialog then leaves the list empty and OnApply
  // returns at once, so the null frame is not used.
  if (!frame)
    AfxMessageBox(QStringLiteral("CColorConfigurationDlg MainFrm NULL pointer"));

  auto button = [this](const char* text, unsigned id) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    SetControlId(b, id);
    return b;
  };
  QPushButton* ok = button("OK", IDOK);
  QPushButton* cancel = button("Cancel", IDCANCEL);
  QPushButton* apply = button("Apply", kApplyId);
  QPushButton* reset = button("Default", kDefaultId);
  QPushButton* select = button("Select", kSelectId);
  QPushButton* save = button("Save as skin", kSaveAsId);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CColorConfigurationDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CColorConfigurationDlg::reject);
  connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(reset, &QPushButton::clicked, this, [this] { OnDefault(); });
  connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveAsSkin(); });
  connect(m_pList, &QListWidget::currentRowChanged, this, [this] { ShowSelection(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pList, 0, 0, 6, 1);
  grid->addWidget(m_pSwatch, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("RGB:"), this), 1, 1);
  grid->addWidget(m_pValue, 1, 2);
  grid->addWidget(select, 2, 1);
  grid->addWidget(reset, 2, 2);
  grid->addWidget(apply, 3, 1);
  grid->addWidget(save, 3, 2);
  grid->addWidget(ok, 5, 1);
  grid->addWidget(cancel, 5, 2);
}

void CColorConfigurationDlg::OnInitDialog()
{
  if (!m_pMainFrame)
    return;
  m_Skin.CopyColors(m_pMainFrame->m_Skin);
  // Items go in by colour index, which is what allows GetSelection to return the row as the index.
  for (int i = 0; i < m_Skin.GetColorCount(); ++i)
    m_pList->addItem(QString::fromLatin1(m_Skin.GetColorName(i)));
  m_pList->setCurrentRow(0);
  ShowSelection();
}

int CColorConfigurationDlg::GetSelection() const
{
  return m_pList->currentRow();
}

void CColorConfigurationDlg::ShowSelection()
{
  const int index = GetSelection();
  if (index < 0)
    return;
  const COLORREF color = m_Skin.GetColor(index);
  QPixmap swatch(kSwatchSize, kSwatchSize);
  swatch.fill(ToQColor(color));
  m_pSwatch->setPixmap(swatch);
  // A COLORREF has red in its low byte, so red and blue change places to read as RRGGBB: pure red,
  // 0x0000FF, shows as FF0000, padded with zeros to six digits.
  m_pValue->setText(QString::fromStdString(platform::FormatC("%6.6X", CSkinSettings::SwapRedBlue(color))));
}

void CColorConfigurationDlg::OnSelect()
{
  const int index = GetSelection();
  if (index < 0)
    return;
  QColorDialog dialog(ToQColor(m_Skin.GetColor(index)), this);
  if (RunModal(dialog) == QDialog::Accepted) {
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    m_Skin.SetColor(index, FromQColor(chosen));
  }
  ShowSelection();
}

void CColorConfigurationDlg::OnDefault()
{
  m_Skin.ResetToDefaults();
  m_pList->setCurrentRow(0);
  // When row 0 was already current, setCurrentRow emits no signal, and without this call the old
  // colour would stay on show.
  ShowSelection();
}

// The colours reach the frame before the file is written from it, so they take effect for the
// session even when the write fails. Only a successful write changes the skin file name and saves
// the settings; the redraw happens in both cases.
void CColorConfigurationDlg::OnApply()
{
  if (!m_pMainFrame)
    return;
  CMainFrame& frame = *m_pMainFrame;
  frame.m_Skin.CopyColors(m_Skin);
  const std::string path = platform::JoinPath(platform::GetProgramFolders().strSettings, "quorvane.skin");
  if (!frame.m_Skin.WriteSkin(path)) {
    AfxMessageBox(QStringLiteral("Unable to save file"));
  } else {
    frame.m_szSkinFileName = path;
    frame.SaveSettingsOrSay();
    // The written skin holds no picture.
    frame.ApplySkinBackground();
  }
  frame.RedrawAllDocuments();
}

void CColorConfigurationDlg::OnSaveAsSkin()
{
  CSaveDialogOptions options;
  options.strDefaultExtension = QStringLiteral("skin");
  options.strFilter = QString::fromLatin1(kSkinFilter);
  const QString path = RunSaveFileDialog(this, options);
  if (path.isEmpty())
    return;
  if (!m_Skin.WriteSkin(path.toStdString()))
    AfxMessageBox(QStringLiteral("Unable to save file"));
}

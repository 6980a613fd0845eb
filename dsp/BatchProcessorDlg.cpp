/*
 * Gathers the settings of a batch run in public members, copies them into a fresh CBatchProcessor
 * when Start is pressed, and drives it on m_Worker. Log pieces and the end of the run come back as
 * queued calls, so the widgets are touched on the UI thread alone. A joinable m_Worker is what
 * counts as running: that state outlasts Run() and ends when OnWorkerEnded or WaitForWorker joins
 * the thread. Stop merely clears the batch's m_bRunning; the controls come back once the worker
 * has finished.
 */
#include "dsp/BatchProcessorDlg.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "dsp/DialogText.h"

using namespace dspdlg;

namespace {

constexpr const char* kBanner =
    "\r\n\r\n*******************************\r\nBatch processing finished\r\n*******************************\r\n";

}  // namespace

CBatchProcessorDlg::CBatchProcessorDlg(QWidget* parent)
    : CDialog(parent),
      m_pOperations(new QListWidget(this)),
      m_pLog(new QPlainTextEdit(this)),
      m_pSource(new QLineEdit(this)),
      m_pDestination(new QLineEdit(this)),
      m_pSubfolders(new QCheckBox(QStringLiteral("Process sub directories"), this)),
      m_pSourceButton(new QPushButton(QStringLiteral("..."), this)),
      m_pDestinationButton(new QPushButton(QStringLiteral("..."), this)),
      m_pStart(new QPushButton(QStringLiteral("Start"), this))
{
  setWindowTitle(QStringLiteral("Batch processing"));
  SetControlId(this, kTemplateId);
  m_pLog->setReadOnly(true);
  m_pSource->setReadOnly(true);
  m_pDestination->setReadOnly(true);
  // The row of an item is its index in kOperationNames, and that row becomes m_nOperation, so the
  // list must keep the order of the names.
  for (const char* name : CBatchProcessor::kOperationNames)
    m_pOperations->addItem(QString::fromLatin1(name));

  auto* grid = new QGridLayout(this);
  auto* function = new QGroupBox(QStringLiteral("Function"), this);
  (new QGridLayout(function))->addWidget(m_pOperations, 0, 0);
  auto* output = new QGroupBox(QStringLiteral("Output"), this);
  (new QGridLayout(output))->addWidget(m_pLog, 0, 0);
  grid->addWidget(function, 0, 0, 1, 3);
  grid->addWidget(output, 0, 3, 1, 3);
  grid->addWidget(Label(this, "Source"), 1, 0);
  grid->addWidget(m_pSource, 1, 1, 1, 4);
  grid->addWidget(m_pSourceButton, 1, 5);
  grid->addWidget(Label(this, "Destination"), 2, 0);
  grid->addWidget(m_pDestination, 2, 1, 1, 4);
  grid->addWidget(m_pDestinationButton, 2, 5);
  grid->addWidget(m_pSubfolders, 3, 0, 1, 3);
  grid->addWidget(m_pStart, 3, 5);

  connect(m_pSourceButton, &QPushButton::clicked, this, [this] { ChooseFolder(true); });
  connect(m_pDestinationButton, &QPushButton::clicked, this, [this] { ChooseFolder(false); });
  connect(m_pSubfolders, &QCheckBox::clicked, this, [this](bool on) { m_bSubfolders = on; });
  // Fires for setCurrentRow as well as for the user's clicks, and gives -1 when no row is current;
  // that value must not reach m_nOperation.
  connect(m_pOperations, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0)
      return;
    m_nOperation = row;
    m_strLog = QStringLiteral(" ");
    m_pLog->setPlainText(m_strLog);
  });
  connect(m_pStart, &QPushButton::clicked, this, &CBatchProcessorDlg::OnStart);
}

// Asks the batch to stop, then blocks until the worker has ended. The join is required: the worker
// uses this object's members, and destroying a joinable std::thread terminates the program.
CBatchProcessorDlg::~CBatchProcessorDlg()
{
  if (m_pBatch)
    m_pBatch->m_bRunning = false;
  m_bClosing = true;
  WaitForWorker();
}

void CBatchProcessorDlg::OnInitDialog()
{
  // The opener may have stored any number in the public member; -1 becomes 0, and a number past
  // the end becomes the last operation.
  m_nOperation = std::clamp(m_nOperation, 0, CBatchProcessor::kOperationCount - 1);
  m_pOperations->setCurrentRow(m_nOperation);
  m_pSource->setText(QString::fromStdString(m_strSource));
  m_pDestination->setText(QString::fromStdString(m_strDestination));
  m_pSubfolders->setChecked(m_bSubfolders);
  // setCurrentRow emits nothing when the row is already current, so the log is reset here too.
  m_strLog = QStringLiteral(" ");
  m_pLog->setPlainText(m_strLog);
}

void CBatchProcessorDlg::ChooseFolder(bool source)
{
  const QString start = QString::fromStdString(source ? m_strSource : m_strDestination);
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose your directory :"), start);
  if (folder.isEmpty())
    return;
  (source ? m_strSource : m_strDestination) = folder.toStdString();
  (source ? m_pSource : m_pDestination)->setText(folder);
}

QString CBatchProcessorDlg::GetLog() const
{
  return m_strLog;
}

void CBatchProcessorDlg::AppendLog(const QString& text)
{
  m_strLog += text;
  m_pLog->setPlainText(m_strLog);
  // setPlainText puts the view back at the top, so it is scrolled to the newest line after each
  // piece.
  m_pLog->verticalScrollBar()->setValue(m_pLog->verticalScrollBar()->maximum());
}

void CBatchProcessorDlg::EnableControls(bool enable)
{
  m_pStart->setText(enable ? QStringLiteral("Start") : QStringLiteral("Stop"));
  // m_pStart is left out of this list because it must stay clickable as Stop.
  for (QWidget* w : {static_cast<QWidget*>(m_pSubfolders), static_cast<QWidget*>(m_pSourceButton),
                     static_cast<QWidget*>(m_pDestinationButton), static_cast<QWidget*>(m_pOperations)})
    w->setEnabled(enable);
}

void CBatchProcessorDlg::OnStart()
{
  if (IsRunning()) {
    if (m_pBatch)
      m_pBatch->m_bRunning = false;
    return;
  }
  m_strLog.clear();
  m_pLog->setPlainText(m_strLog);
  if (m_nOperation == CBatchProcessor::kVstChain && !m_VstChain) {
    Refuse("VST Rack empty, insert VST effect first");
    return;
  }
  switch (CBatchProcessor::CheckFolders(m_strSource, m_strDestination)) {
  case CBatchProcessor::EFolders::kMissing:
    Refuse("Select directories first");
    return;
  case CBatchProcessor::EFolders::kInside:
    Refuse("The destination folder is inside the source folder");
    return;
  case CBatchProcessor::EFolders::kSame:
    if (AfxMessageBox(QStringLiteral("The destination is the source folder: its files will be replaced. Continue?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    break;
  case CBatchProcessor::EFolders::kOk:
    break;
  }
  // The batch being replaced has no thread left on it, since IsRunning() was false above.
  m_pBatch = std::make_unique<CBatchProcessor>();
  m_pBatch->m_strSource = m_strSource;
  m_pBatch->m_strDestination = m_strDestination;
  m_pBatch->m_nOperation = m_nOperation;
  m_pBatch->m_bSubfolders = m_bSubfolders;
  m_pBatch->m_VstChain = m_VstChain;
  // Set before the thread starts, so that a Stop pressed right afterwards is not overwritten.
  m_pBatch->m_bRunning = true;
  // The text is copied into piece and captured by value, because the string passed in may be gone
  // when the UI thread gets to the queued call.
  m_pBatch->m_Log = [this](const std::string& text) {
    const QString piece = QString::fromStdString(text);
    QMetaObject::invokeMethod(this, [this, piece] { AppendLog(piece); }, Qt::QueuedConnection);
  };
  EnableControls(false);
  // On Linux the nice value belongs to a single thread, so passing the kernel's thread id lowers
  // the worker and leaves the UI thread as it was.
  m_Worker = std::thread([this] {
    // The batch yields to everything else on the machine; refused: ignored.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    m_pBatch->Run();
    if (!m_bClosing)
      QMetaObject::invokeMethod(this, [this] { OnWorkerEnded(); }, Qt::QueuedConnection);
  });
}

// Runs on the UI thread after the log pieces posted before it, so the banner ends the log.
// WaitForWorker may already have joined the thread, hence the test.
void CBatchProcessorDlg::OnWorkerEnded()
{
  if (m_Worker.joinable())
    m_Worker.join();
  EnableControls(true);
  AppendLog(QString::fromLatin1(kBanner));
}

void CBatchProcessorDlg::WaitForWorker()
{
  if (m_Worker.joinable())
    m_Worker.join();
}

void CBatchProcessorDlg::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  CDialog::keyPressEvent(event);
}

void CBatchProcessorDlg::reject()
{
  // Closing while the walker runs is refused.
  if (IsRunning())
    return;
  CDialog::reject();
}

void CBatchProcessorDlg::closeEvent(QCloseEvent* event)
{
  if (IsRunning()) {
    event->ignore();
    return;
  }
  CDialog::closeEvent(event);
}

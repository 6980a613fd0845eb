#pragma once

// CBatchProcessorDlg: the batch window. It picks the source and
// destination folders (only through the folder picker), the operation and
// the subfolder flag, and runs the batch walker on a worker thread of the
// lowest priority; the walker's log and the end of the run are posted to
// the UI thread. While it runs, the button reads "Stop", the other
// controls are greyed, Escape and closing are refused. Escape is ignored
// at all times; the window closes by its close button when idle.
//
// Thread: UI only (the walker runs on its own thread).

#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "dsp/BatchProcessor.h"
#include "framework/Dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CBatchProcessorDlg : public CDialog {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 150;

  explicit CBatchProcessorDlg(QWidget* parent = nullptr);
  ~CBatchProcessorDlg() override;

  std::string m_strSource;
  std::string m_strDestination;
  int m_nOperation = 0;
  bool m_bSubfolders = false;
  // The plug-in chain of operation 15, handed over by the opener; unset
  // while no rack exists, and Start then refuses that operation.
  std::function<void(CWave&)> m_VstChain;

  // Start, or Stop while running.
  void OnStart();
  bool IsRunning() const { return m_Worker.joinable(); }
  QString GetLog() const;
  // Waits for the worker to end (tests).
  void WaitForWorker();
  // Refused while the walker runs.
  void reject() override;

protected:
  void OnInitDialog() override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void ChooseFolder(bool source);
  void EnableControls(bool enable);
  void AppendLog(const QString& text);
  void OnWorkerEnded();

  QListWidget* m_pOperations;
  QPlainTextEdit* m_pLog;
  QLineEdit* m_pSource;
  QLineEdit* m_pDestination;
  QCheckBox* m_pSubfolders;
  QPushButton* m_pSourceButton;
  QPushButton* m_pDestinationButton;
  QPushButton* m_pStart;
  QString m_strLog;
  std::unique_ptr<CBatchProcessor> m_pBatch;
  std::thread m_Worker;
  bool m_bClosing = false;
};

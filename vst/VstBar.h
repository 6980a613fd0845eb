#pragma once

// The VST dialog bar: "VST:", "Rack", the "Processing" check box and
// "Apply". Its buttons carry the ids of the Tools > VST commands; the main
// frame routes their clicks to those commands and keeps the check box in
// step with its processing flag.
//
// Thread: UI only.

#include <functional>

#include "framework/DialogBar.h"

class QCheckBox;
class QPushButton;

class CVstBar : public CDialogBar {
  Q_OBJECT

public:
  static constexpr unsigned kTemplateId = 103;

  // command gets the id of the control the user pressed.
  CVstBar(QWidget* parent, unsigned rackId, unsigned processingId, unsigned applyId,
          std::function<void(unsigned command)> command);
  ~CVstBar() override;

  QCheckBox* GetProcessing() const { return m_pProcessing; }
  // Ticks or clears the box without sending its command.
  void SetProcessing(bool on);

protected:
  bool OnInitDialogBar(QWidget* form) override;

private:
  unsigned m_nRackId;
  unsigned m_nProcessingId;
  unsigned m_nApplyId;
  std::function<void(unsigned)> m_Command;
  QCheckBox* m_pProcessing = nullptr;
};

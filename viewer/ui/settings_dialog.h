// The plot settings dialog: the user picks a response, edits its axes and sample counts,
// and chooses which edits also go to every other response plot.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "viewer/core/parameters.h"
#include "viewer/core/plot_settings.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace plenaro {

/// The dialog; OK and Apply write into the plots' settings and emit apply().
class Settings3DDialog : public QDialog {
  Q_OBJECT
 public:
  explicit Settings3DDialog(QWidget* parent, const char* name = nullptr);
  ~Settings3DDialog() override;

  /// Fills the controls for the response chosen in the dialog and shows it.
  virtual void showSettings();

  // The form's controls, reachable for the window and for tests.
  QComboBox* mpResponseOnZ;
  QComboBox* mpDesignOnX;
  QSpinBox* mpSampleCountOnX;
  QComboBox* mpDesignOnY;
  QSpinBox* mpSampleCountOnY;
  QCheckBox* mpApplyDesignOnX;
  QCheckBox* mpApplyCountOnX;
  QCheckBox* mpApplyDesignOnY;
  QCheckBox* mpApplyCountOnY;
  QCheckBox* mpApplyAutoscale;
  QPushButton* mpOk;
  QPushButton* mpApply;
  QPushButton* mpCancel;

 signals:
  void apply();

 public slots:
  void slotAddResponseParameter(ResponseParameter* pParameter);
  void slotAddDesignParameter(DesignParameter* pParameter);
  void slotAddSettings(Settings* pSettings);
  void slotClear();

 protected slots:
  void slotEnterSettings(int index);
  void slotSetAutoscale();
  void slotCancel() {}
  bool slotApply();
  void slotOK();

 private:
  void buildForm();
  Settings* settingsFor(const QString& responseName) const;

  std::vector<ResponseParameter*> responses_;
  std::vector<DesignParameter*> designParameters_;
  std::vector<Settings*> settings_;
  StoredValue<bool> applyAutoscale_;
  StoredValue<bool> applyDesignOnX_;
  StoredValue<bool> applyDesignOnY_;
  StoredValue<bool> applyCountOnX_;
  StoredValue<bool> applyCountOnY_;
};

}  // namespace plenaro

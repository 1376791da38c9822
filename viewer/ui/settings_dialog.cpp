/*
 * Builds the settings form in code and moves values between it and the Settings objects handed in
 * from outside. The combo boxes are filled through the slotAdd methods, slotEnterSettings loads
 * the entry of the chosen response into the form, and slotApply writes the form back and emits
 * apply. Responses and settings are tied together only by name, through settingsFor. The apply
 * flags belong to the dialog rather than to one response, and decide which values slotApply
 * spreads to all of them. Parameters and settings should therefore be added before showSettings,
 * which fills the form from the current response.
 */
#include "viewer/ui/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include "viewer/core/zor_reader.h"
#include "viewer/ui/message_box.h"

namespace plenaro {
namespace {

// Looks texts up under the form's own translation context; a text without a translation comes back
// unchanged.
QString formText(const char* text) { return QCoreApplication::translate("Settings3DDialogBase", text); }

}  // namespace

// The flags given here match the initial check states in buildForm, so keep both in step.
// buildForm must run before the connects because it creates the widgets they use. These connects
// resolve signal and slot names at run time, so a renamed slot still compiles and only produces a
// warning when the dialog is created.
Settings3DDialog::Settings3DDialog(QWidget* parent, const char* name)
    : QDialog(parent),
      applyAutoscale_(QStringLiteral("3D/ApplyAutoscale"), false),
      applyDesignOnX_(QStringLiteral("3D/ApplyDesignOnX"), false),
      applyDesignOnY_(QStringLiteral("3D/ApplyDesignOnY"), false),
      applyCountOnX_(QStringLiteral("3D/ApplyCountOnX"), true),
      applyCountOnY_(QStringLiteral("3D/ApplyCountOnY"), true) {
  setObjectName(name ? QString::fromUtf8(name) : QStringLiteral("Settings3DDialogBase"));
  buildForm();
  connect(mpResponseOnZ, SIGNAL(activated(int)), this, SLOT(slotEnterSettings(int)));
  connect(mpCancel, SIGNAL(clicked()), this, SLOT(slotCancel()));
  connect(mpApply, SIGNAL(clicked()), this, SLOT(slotApply()));
  connect(mpOk, SIGNAL(clicked()), this, SLOT(slotOK()));
}

Settings3DDialog::~Settings3DDialog() = default;

void Settings3DDialog::buildForm() {
  setWindowTitle(formText("Settings"));
  resize(405, 387);
  setSizeGripEnabled(true);
  auto margins = [](QLayout* l, int m) {
    l->setSpacing(6);
    l->setContentsMargins(m, m, m, m);
  };
  auto* vboxLayout = new QVBoxLayout(this);
  vboxLayout->setObjectName("vboxLayout");
  margins(vboxLayout, 11);

  auto* boxResponse = new QGroupBox(formText("Settings for plot"), this);
  boxResponse->setObjectName("mpBoxResponseOnZ");
  auto* gridLayout = new QGridLayout(boxResponse);
  gridLayout->setObjectName("gridLayout");
  margins(gridLayout, 11);
  mpResponseOnZ = new QComboBox(boxResponse);
  mpResponseOnZ->setObjectName("mpResponseOnZ");
  mpResponseOnZ->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  gridLayout->addWidget(mpResponseOnZ, 0, 1);
  vboxLayout->addWidget(boxResponse);

  // Builds one axis group and hands its combo box and spin box back through the reference
  // parameters, so both axes share a layout and differ only in texts, object names and target
  // members.
  auto axisBox = [&](const char* title, const char* boxName, const char* rowName, const char* labelName,
                     QComboBox*& combo, const char* comboName, const char* countLabelName, QSpinBox*& spin,
                     const char* spinName) {
    auto* box = new QGroupBox(formText(title), this);
    box->setObjectName(boxName);
    auto* row = new QHBoxLayout(box);
    row->setObjectName(rowName);
    margins(row, 11);
    auto* parameterLabel = new QLabel(formText("Parameter:"), box);
    parameterLabel->setObjectName(labelName);
    parameterLabel->setWordWrap(false);
    row->addWidget(parameterLabel);
    combo = new QComboBox(box);
    combo->setObjectName(comboName);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(combo);
    auto* countLabel = new QLabel(formText("Sample count:"), box);
    countLabel->setObjectName(countLabelName);
    countLabel->setWordWrap(false);
    row->addWidget(countLabel);
    spin = new QSpinBox(box);
    spin->setObjectName(spinName);
    // The range comes before the value: a new spin box spans 0 to 99 and would clamp a default
    // outside that.
    spin->setMinimum(Settings::kMinSampleCount);
    spin->setMaximum(Settings::kMaxSampleCount);
    spin->setValue(Settings::kDefaultSampleCount);
    row->addWidget(spin);
    vboxLayout->addWidget(box);
  };
  axisBox("Design parameter on x axis", "mpBoxDesignOnX", "hboxLayout", "mpTextDesignOnX", mpDesignOnX,
          "mpDesignOnX", "mpTextSampleCountOnX", mpSampleCountOnX, "mpSampleCountOnX");
  axisBox("Design parameter on y axis", "mpBoxDesignOnY", "hboxLayout1", "mpTextDesignOnY", mpDesignOnY,
          "mpDesignOnY", "mpTextSampleCountOnY", mpSampleCountOnY, "mpSampleCountOnY");

  auto* groupBox4 = new QGroupBox(formText("Apply to all response plots"), this);
  groupBox4->setObjectName("groupBox4");
  auto* gridLayout1 = new QGridLayout(groupBox4);
  gridLayout1->setObjectName("gridLayout1");
  margins(gridLayout1, 11);
  auto check = [&](const char* text, const char* objectName, bool checked, int row, int column) {
    auto* box = new QCheckBox(formText(text), groupBox4);
    box->setObjectName(objectName);
    box->setChecked(checked);
    gridLayout1->addWidget(box, row, column);
    return box;
  };
  mpApplyDesignOnX = check("design parameter on x axis", "mpApplyDesignOnX", false, 0, 0);
  mpApplyCountOnX = check("sample count on x axis", "mpApplyCountOnX", true, 0, 1);
  mpApplyDesignOnY = check("design parameter on y axis", "mpApplyDesignOnY", false, 1, 0);
  mpApplyCountOnY = check("sample count on y axis", "mpApplyCountOnY", true, 1, 1);
  mpApplyAutoscale = check("autoscale", "mpApplyAutoscale", false, 2, 0);
  vboxLayout->addWidget(groupBox4);
  // Takes up the spare height when the dialog grows, so the groups above keep together at the top.
  vboxLayout->addItem(new QSpacerItem(20, 70, QSizePolicy::Minimum, QSizePolicy::Expanding));

  auto* hboxLayout2 = new QHBoxLayout;
  hboxLayout2->setObjectName("hboxLayout2");
  margins(hboxLayout2, 0);
  mpOk = new QPushButton(formText("&OK"), this);
  mpOk->setObjectName("mpOk");
  mpOk->setShortcut(QKeySequence(formText("Alt+O")));
  mpOk->setAutoDefault(true);
  mpOk->setDefault(false);
  mpApply = new QPushButton(formText("&Apply"), this);
  mpApply->setObjectName("mpApply");
  // Enter triggers Apply, which does not itself close the dialog. When OK or Cancel has the focus,
  // autoDefault lets that button take Enter instead.
  mpApply->setDefault(true);
  mpCancel = new QPushButton(formText("&Cancel"), this);
  mpCancel->setObjectName("mpCancel");
  mpCancel->setShortcut(QKeySequence(formText("Alt+C")));
  mpCancel->setAutoDefault(true);
  hboxLayout2->addWidget(mpOk);
  hboxLayout2->addWidget(mpApply);
  hboxLayout2->addWidget(mpCancel);
  hboxLayout2->addItem(new QSpacerItem(200, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  vboxLayout->addLayout(hboxLayout2);

  // Each call places its second widget directly after its first, so the pairs must stay chained in
  // this order; a new field has to be linked into both neighbouring pairs.
  setTabOrder(mpResponseOnZ, mpDesignOnX);
  setTabOrder(mpDesignOnX, mpSampleCountOnX);
  setTabOrder(mpSampleCountOnX, mpDesignOnY);
  setTabOrder(mpDesignOnY, mpSampleCountOnY);
  setTabOrder(mpSampleCountOnY, mpApplyDesignOnX);
  setTabOrder(mpApplyDesignOnX, mpApplyCountOnX);
  setTabOrder(mpApplyCountOnX, mpApplyDesignOnY);
  setTabOrder(mpApplyDesignOnY, mpApplyCountOnY);
  setTabOrder(mpApplyCountOnY, mpOk);
  setTabOrder(mpOk, mpApply);
  setTabOrder(mpApply, mpCancel);
  connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The pointer is dereferenced at once and must not be null. The first item added to an empty combo
// box becomes current without emitting activated, so the form is not loaded until showSettings or
// a choice by the user.
void Settings3DDialog::slotAddResponseParameter(ResponseParameter* pParameter) {
  responses_.push_back(pParameter);
  mpResponseOnZ->addItem(pParameter->name());
}

// Both axes offer the same parameters. After the first addition both boxes select that same one, a
// state slotApply refuses until the axes differ.
void Settings3DDialog::slotAddDesignParameter(DesignParameter* pParameter) {
  designParameters_.push_back(pParameter);
  mpDesignOnX->addItem(pParameter->name());
  mpDesignOnY->addItem(pParameter->name());
}

// Null is accepted here, since settingsFor and slotApply skip such entries.
void Settings3DDialog::slotAddSettings(Settings* pSettings) { settings_.push_back(pSettings); }

// Empties the pointer lists together with the combo boxes, so no name stays selectable without its
// object. The objects themselves are not deleted here.
void Settings3DDialog::slotClear() {
  responses_.clear();
  designParameters_.clear();
  settings_.clear();
  mpResponseOnZ->clear();
  mpDesignOnX->clear();
  mpDesignOnY->clear();
}

// Ignores case, so "Drag" finds settings named "drag". If several entries match, the first one
// added wins; null means there is none.
Settings* Settings3DDialog::settingsFor(const QString& responseName) const {
  for (Settings* s : settings_) {
    if (s && s->name().compare(responseName, Qt::CaseInsensitive) == 0) return s;
  }
  return nullptr;
}

// Loads the form explicitly because the activated signal comes only from user choices. With no
// response selected, the dialog opens with the form as it was.
void Settings3DDialog::showSettings() {
  if (mpResponseOnZ->currentIndex() >= 0) slotEnterSettings(mpResponseOnZ->currentIndex());
  show();
}

// Replaces whatever is in the form, so edits that were not applied are lost when another response
// is chosen. If no settings match, a message is posted and the fields keep their former values.
void Settings3DDialog::slotEnterSettings(int index) {
  Settings* s =
      index >= 0 && index < mpResponseOnZ->count() ? settingsFor(mpResponseOnZ->itemText(index)) : nullptr;
  if (!s) {
    postMessage("no response settings seem to be available \n");
    return;
  }
  // Design names must match exactly, including case. An unknown name gives index -1, which leaves
  // the box without a selection.
  mpDesignOnX->setCurrentIndex(
      mpDesignOnX->findText(s->designOnX(), Qt::MatchExactly | Qt::MatchCaseSensitive));
  mpSampleCountOnX->setValue(s->sampleCountOnX());
  mpDesignOnY->setCurrentIndex(
      mpDesignOnY->findText(s->designOnY(), Qt::MatchExactly | Qt::MatchCaseSensitive));
  mpSampleCountOnY->setValue(s->sampleCountOnY());
  // The check boxes show the dialog's remembered flags, not anything stored in the loaded
  // settings.
  mpApplyDesignOnX->setChecked(applyDesignOnX_.value);
  mpApplyDesignOnY->setChecked(applyDesignOnY_.value);
  mpApplyCountOnX->setChecked(applyCountOnX_.value);
  mpApplyCountOnY->setChecked(applyCountOnY_.value);
  mpApplyAutoscale->setChecked(applyAutoscale_.value);
}

// Returns false, with nothing changed, when both axes name the same parameter. This also catches
// two boxes without a selection, as both texts are then empty.
bool Settings3DDialog::slotApply() {
  if (mpDesignOnX->currentText() == mpDesignOnY->currentText()) {
    showWarningBox(this, formText("Invalid settings"),
                   formText("The design parameters on the x and y axes must not be equal."));
    return false;
  }
  // The selected response takes all four axis values whatever the check boxes say; they only
  // govern the spreading below.
  if (Settings* current = settingsFor(mpResponseOnZ->currentText())) {
    current->setDesignOnX(mpDesignOnX->currentText());
    current->setSampleCountOnX(mpSampleCountOnX->value());
    current->setDesignOnY(mpDesignOnY->currentText());
    current->setSampleCountOnY(mpSampleCountOnY->value());
  }
  // With only the two count boxes ticked, x and y counts of 20 and 30 reach every response, while
  // the others keep their own design parameters.
  for (Settings* s : settings_) {
    if (!s) continue;
    applyDesignOnX_.value = mpApplyDesignOnX->isChecked();
    if (applyDesignOnX_.value) s->setDesignOnX(mpDesignOnX->currentText());
    applyDesignOnY_.value = mpApplyDesignOnY->isChecked();
    if (applyDesignOnY_.value) s->setDesignOnY(mpDesignOnY->currentText());
    applyCountOnX_.value = mpApplyCountOnX->isChecked();
    if (applyCountOnX_.value) s->setSampleCountOnX(mpSampleCountOnX->value());
    applyCountOnY_.value = mpApplyCountOnY->isChecked();
    if (applyCountOnY_.value) s->setSampleCountOnY(mpSampleCountOnY->value());
    applyAutoscale_.value = mpApplyAutoscale->isChecked();
    // Unlike the axis values, autoscale is written to every response even when unticked, so
    // clearing the box turns it off everywhere.
    s->setAutoscale(applyAutoscale_.value);
  }
  // Emitted after all settings are written, so receivers read the complete new state.
  emit apply();
  return true;
}

// A refused apply leaves the dialog open so that the axes can be corrected.
void Settings3DDialog::slotOK() {
  if (slotApply()) accept();
}

// Changes just the selected response, at once, without emitting apply or updating the remembered
// flag.
void Settings3DDialog::slotSetAutoscale() {
  if (Settings* s = settingsFor(mpResponseOnZ->currentText())) s->setAutoscale(mpApplyAutoscale->isChecked());
}

}  // namespace plenaro

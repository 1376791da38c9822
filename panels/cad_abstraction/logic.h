// The CAD-to-1D conversion logic and its contract with the panel that shows it: the panel
// implements IUI, creates the logic with CreateLogic and drives it through ILogic only.
//
// One header serves both sides: this one. The names on the left are the ones in code; the
// other naming of the same contract maps onto them one to one, slot for slot unless the table
// says so. Control indices here are the other side's control kinds (0 is the show/hide button
// of the fluid bodies, 9 the list of picked faces).
//
//   ILogic (slot: this header            <- other name             difference)
//    0  Initialise                       <- Initialize
//    1  ToggleFluidBodiesView            <- ToggleFluidBodiesDisplay   the other set lists it after
//                                                                       FindFluidBodies; slot 1 here
//    2  FindFluidBodies                  <- FindFluidBodies             slot 2 here (1 in the other order)
//    3  AddFace                          <- AddPickedFace
//    4  FindFace                         <- FindPickedFace
//    5  RemoveFace                       <- RemovePickedFace
//    6  RunConversion                    <- BuildNetwork                the result is meaningful here
//                                                                       (false on failure); the other
//                                                                       side ignores it
//    7  Export                           <- Export
//    8  SetToleranceProvider             <- SetToleranceLevelsProvider  boost::function returning
//                                                                       ToleranceValues (seven 64-bit
//                                                                       levels 0-20) instead of a
//                                                                       std::function of ToleranceLevels
//    9  SetLengthScaleAccessors          <- SetLengthScaleAccessors     one LengthScaleAccessors record
//                                                                       instead of two std::function
//                                                                       arguments
//   10  GetOneDimElementsText            <- GetConversionText
//   11  GetComponentSelection            <- GetGridMenuMode             0 none, 1 one column, 2 several
//   12  RemoveSelectedComponents         <- OnGridRemove
//   13  MergeSelectedComponents          <- OnGridSecondCommand
//   14  GetFluidBodyCount                <- GetFluidVolumeCount         std::size_t in both
//   15  RemoveFluidBody                  <- RemoveFluidVolume
//   16  ShowFluidBody                    <- HighlightFluidVolume
//   (no destructor slot: the logic is released through the deleter CreateLogic gives it)
//
//   IUI (slot: this header              <- other name             difference)
//    0  GetResourceLibraryFolder         <- GetResourceFolder
//    1  GetHostObject                    <- GetCADApp                   the panel's CAD-to-1D host
//                                                                       object (model and body
//                                                                       converter queries) instead of
//                                                                       the CAD application
//    2  SetControlText                   <- SetControlText              control index 0-9 = control kind
//    3  EnableControl                    <- EnableControl
//    4  EnableFaceSelection              <- SetPickingMode
//    5  IsFaceSelectionEnabled           <- IsPickingEnabled
//    6  ReportProgress                   <- IgnoreNotification          an int progress value; may be
//                                                                       ignored
//    7  ShowFluidBodies                  <- ShowEntities                the fluid-body array (topology
//                                                                       bodies) instead of host entities
//    8  ShowNetwork                      <- ShowSkeletons               the skeleton array instead of
//                                                                       skeleton lines
//    9  ShowLabels                       <- ShowLabels                  Label {point, text} instead of
//                                                                       {text, x, y, z}
//   10  ShowMessage                      <- ShowMessage
//   11  RunWithProgress                  <- RunWithProgress             the task takes an IProgress*
//   12  GetComponentGridControl          <- GetUpperGrid
//   13  GetJunctionGridControl           <- GetLowerGrid
//   14  ClearView                        <- ClearVisualisation
//   15  GetVariant                       <- GetMode
//   16  GetFirstFaceId                   <- GetEntityIndex              (body, first id) instead of
//                                                                       (object, index, argument)
//   17  GetFaceInfoByIds                 <- GetComponentTexts           face ids -> uuid and name
//                                                                       instead of entities -> two texts
//   18  GetFaceInfo                      <- GetEntityTexts              entity -> face ids, uuid, name
//   19  IsExcluded                       <- IsAllowedEntity             INVERTED: IsExcluded(e) ==
//                                                                       !IsAllowedEntity(e); a null
//                                                                       entity is excluded
//   20  GetDefaultRoughness              <- GetLengthScale              the same project value 600
//                                                                       (0 when missing), read here as
//                                                                       the default roughness of the
//                                                                       elements document, never as a
//                                                                       length scale
//   21  HasThermalConnection             <- GetProjectFlag              no arguments
//   22  GetEntityById                    <- GetProjectObject            an int id -> host entity
//   23  UseCadFaces                      <- IsOptionChecked
//   24  ShowFluidBody                    <- ShowEntity                  one topology body
//   25  EnableControlAndClearFaceList    <- EnableControlGreyed
//   26  destructor                       <- destructor
#pragma once

#include <cstddef>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "panels/cad_abstraction/sample.h"
#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/tolerances.h"
#include "platform/znq/znq_3d_point.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

class IZNQEntity;
class IZNQTopolBody;
class IZNQCadTo1DConversionHost;
namespace FlexGrid {
class IFlexGrid;
}

namespace cad_abstraction {

/// Getter and setter of the panel's length-scale edit box.
struct LengthScaleAccessors {
  boost::function<double()> getter;
  boost::function<void(double)> setter;
};

/// The host's progress display as the conversion task sees it.
class IProgress {
 public:
  virtual ~IProgress() = default;
  /// Shows the display (the logic passes 1).
  virtual void Start(int mode) = 0;
  /// Done part in percent, 0 to 100.
  virtual void SetPercent(int percent) = 0;
  /// True once the user asked to cancel.
  virtual bool IsCancelled() = 0;
};

using FluidBodyArray = znq_shared_array<boost::shared_ptr<IZNQTopolBody>>;

/// The panel side of the contract, implemented by the panel; every call is on the UI thread.
class IUI {
 public:
  /// The node points shown in the 3D view: ordinary nodes, then junction nodes.
  struct VisualisedPoints {
    znq_shared_array<ZNQ3DPoint> nodes;
    znq_shared_array<ZNQ3DPoint> junctions;
  };
  /// A text note at a point of the 3D view.
  struct Label {
    ZNQ3DPoint point;
    CZNQString text;
  };

  /// Folder of the resource library, without the trailing separator.
  virtual CZNQString GetResourceLibraryFolder() = 0;                          // 0
  virtual boost::shared_ptr<IZNQCadTo1DConversionHost>& GetHostObject() = 0;  // 1
  virtual void SetControlText(int control, const wchar_t* text) = 0;          // 2
  virtual void EnableControl(int control, bool enable) = 0;                   // 3
  virtual void EnableFaceSelection(bool enable) = 0;                          // 4
  virtual bool IsFaceSelectionEnabled() = 0;                                  // 5
  virtual void ReportProgress(int value) = 0;                                 // 6
  virtual void ShowFluidBodies(const FluidBodyArray& bodies, bool show) = 0;  // 7
  /// False or empty values clear the skeletons and points.
  virtual void ShowNetwork(const SkeletonArray& skeletons, const VisualisedPoints& points,
                           bool show) = 0;  // 8
  /// Replaces the labels; an empty vector clears them.
  virtual void ShowLabels(const std::vector<Label>& labels) = 0;  // 9
  /// Flags 16: error icon, 0: none. Returns the button.
  virtual int ShowMessage(const wchar_t* text, unsigned flags) = 0;  // 10
  /// Runs the task to its end inside a progress display; an empty task is an error.
  virtual int RunWithProgress(boost::function<void(IProgress*)> task, const wchar_t* title) = 0;       // 11
  virtual FlexGrid::IFlexGrid* GetComponentGridControl() = 0;                                          // 12
  virtual FlexGrid::IFlexGrid* GetJunctionGridControl() = 0;                                           // 13
  virtual void ClearView() = 0;                                                                        // 14
  virtual int GetVariant() = 0;                                                                        // 15
  virtual bool GetFirstFaceId(const boost::shared_ptr<IZNQTopolBody>& body, int& first) = 0;           // 16
  virtual bool GetFaceInfoByIds(const std::vector<int>& ids, CZNQString& uuid, CZNQString& name) = 0;  // 17
  virtual void GetFaceInfo(const boost::shared_ptr<IZNQEntity>& entity, std::vector<int>& ids,
                           CZNQString& uuid, CZNQString& name) = 0;                         // 18
  virtual bool IsExcluded(const boost::shared_ptr<IZNQEntity>& entity) = 0;                 // 19
  virtual double GetDefaultRoughness() = 0;                                                 // 20
  virtual bool HasThermalConnection() = 0;                                                  // 21
  virtual boost::shared_ptr<IZNQEntity> GetEntityById(int id) = 0;                          // 22
  virtual bool UseCadFaces() = 0;                                                           // 23
  virtual void ShowFluidBody(const boost::shared_ptr<IZNQTopolBody>& body, bool show) = 0;  // 24
  virtual void EnableControlAndClearFaceList(int control, bool enable) = 0;                 // 25
  virtual ~IUI() = default;                                                                 // 26
};

/// The logic side of the contract; every operation runs on the UI thread.
class ILogic {
 public:
  virtual bool Initialise() = 0;                                                       // 0
  virtual void ToggleFluidBodiesView() = 0;                                            // 1
  virtual void FindFluidBodies() = 0;                                                  // 2
  virtual bool AddFace(boost::shared_ptr<IZNQEntity> face, CZNQString& name) = 0;      // 3
  virtual boost::shared_ptr<IZNQEntity> FindFace(CZNQString name) = 0;                 // 4
  virtual bool RemoveFace(CZNQString name) = 0;                                        // 5
  virtual bool RunConversion() = 0;                                                    // 6
  virtual void Export(const wchar_t* path) = 0;                                        // 7
  virtual void SetToleranceProvider(boost::function<ToleranceValues()> provider) = 0;  // 8
  virtual void SetLengthScaleAccessors(LengthScaleAccessors accessors) = 0;            // 9
  virtual CZNQString GetOneDimElementsText() = 0;                                      // 10
  virtual int GetComponentSelection() = 0;                                             // 11
  virtual void RemoveSelectedComponents() = 0;                                         // 12
  virtual void MergeSelectedComponents() = 0;                                          // 13
  virtual std::size_t GetFluidBodyCount() = 0;                                         // 14
  virtual void RemoveFluidBody(std::size_t index) = 0;                                 // 15
  virtual void ShowFluidBody(std::size_t index, bool show) = 0;                        // 16

 protected:
  ~ILogic() = default;
};

/// The logic for a panel; empty when the panel is gone, the resource library cannot be loaded
/// or the host objects are missing.
boost::shared_ptr<ILogic> CreateLogic(boost::weak_ptr<IUI> ui);

}  // namespace cad_abstraction

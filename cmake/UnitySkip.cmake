# Sources that compile outside the unity batches (see sorvath_unity_skip).
sorvath_unity_skip(app
  startup/SavedPasswords.cpp
  pages/EmployeeFilteringTree.cpp
  pages/XMLMessagePivot.cpp)
sorvath_unity_skip(columns
  QelLayoutPopupsFactory.cpp
  hourgrid/QelHourGrid.cpp
  gantt/GanttColumn.cpp
  gantt/GanttColumnInteraction.cpp
  QelCustomFields.cpp
  pivotgrid/QelDxDBGridGroups.cpp)
sorvath_unity_skip(core
  archive/QelZStream.cpp)
sorvath_unity_skip(platform
  base/TdxfExpressionExplorer.cpp
  base/Variant.cpp
  inspector/TdxInspectorRows.cpp
  treelistbase/TCustomdxTreeListLayouts.cpp)
sorvath_unity_skip(treelist
  QelPlusMinusButtons.cpp
  QelTreeListHeaderMenu.cpp
  toolbar/QelQuickEditView.cpp)
sorvath_unity_skip(ui
  controls/QelCheckInRules.cpp
  controls/QelPickers.cpp)
# Sources the fuzz targets compile again with their coverage: each stays an archive member of its own, so
# that the fuzz target's copy replaces it instead of clashing with a batch.
sorvath_unity_skip(core
  archive/QelTar.cpp)
sorvath_unity_skip(treelist
  filter/QelTreeFilter.cpp
  filter/QelTreeListFilter.cpp
  layouts/TLayoutSource.cpp
  layouts/TTreeListLayoutSource.cpp)

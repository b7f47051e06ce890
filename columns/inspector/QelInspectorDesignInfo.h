// The design and rights information of inspectors: their rows with keys, classes and rights, as
// "InfoFile.xml", and the bit and check rows as "SecurityInfoFile.xml".
#pragma once

class TQelInspector;

// Every row in row order, or (visibleAsTree) the visible rows as their tree.
void ExportInspectorDesignInfo(TQelInspector *inspector, bool visibleAsTree, int x, int y);
void ExportInspectorSecurityInfo(TQelInspector *inspector);
